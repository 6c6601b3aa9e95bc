#pragma once
// A first open of a netCDF-4 file in a child process. The HDF5 library under
// netCDF-4 frees pointers it never set on some damaged files (a dense link
// table it could not decode), and loops for ever on others (a dimension
// scale whose global heap points back at itself); either takes the program
// with it, and no check of ours before the call can tell such a file. A
// child opens the file and reads every variable's description, as the
// catalogue does; how it ends tells whether the program may do the same.

#include <string>

enum class TOpenProbe {
    Survives,  // opened or refused with an error (or no child could start)
    Dies,      // the child died
    Hangs,     // the child did not finish within kProbeSeconds
};

inline constexpr int kProbeSeconds = 20;

// Probes fileName. Looks at the load stop (CheckLoadStop) while it waits and
// raises ELoadStopped, ending the child, once it is set.
TOpenProbe ProbeOpen(const std::string& fileName);
