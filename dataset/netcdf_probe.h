#pragma once
// A first open of a netCDF-4 file in a child process. The HDF5 library under
// netCDF-4 frees pointers it never set on some damaged files (a dense link
// table it could not decode) and takes the process with it; no check of
// ours before the call can tell such a file. A child that opens the file
// and ends tells the parent whether the open survives.

#include <string>

// Whether the library opens fileName (or refuses it with an error) without
// dying; true too when no child can be started.
bool OpenSurvives(const std::string& fileName);
