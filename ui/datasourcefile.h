#pragma once
// Opening a data set by its file name, whatever its kind.

#include <QString>
#include <QStringList>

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

// Several files as one data set: after their patterns are expanded, one
// file opens as above; several must all be NetCDF files, read as one
// series (dataset/netcdf_series.h).
std::shared_ptr<const TDataSource> OpenDataSourceFiles(const QStringList& paths, bool Reverse,
                                                       bool Hurricane, const TNetCDFOptions& netcdf);

// Each name as given; a name that no file has and that holds a wildcard
// ('*', '?' or '[') stands for the files of its folder whose names match
// it, in name order. Raises EQuorvelError for a pattern that matches
// nothing.
QStringList ExpandFilePatterns(const QStringList& names);
