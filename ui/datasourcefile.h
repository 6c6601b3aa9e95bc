#pragma once
// Opening a data set by its file name, whatever its kind.

#include <QString>

#include <memory>

#include "dataset/datasource.h"
#include "dataset/netcdf.h"

// A NetCDF file (recognised by its first bytes) opened with the given
// velocity, fields and level (the byte-order and axis options are refused
// for it); any other file as a grid file, with the
// timestep files found beside it as the open-dataset dialog finds them and
// read with the byte-order and axis options.
std::shared_ptr<const TDataSource> OpenDataSourceFile(const QString& path, bool Reverse,
                                                      bool Hurricane, const TNetCDFOptions& netcdf);
