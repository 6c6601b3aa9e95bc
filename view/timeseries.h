#pragma once
// A data source's timesteps as pathlines and streaklines read them: the
// physical time of each timestep and a loader that any thread may call
// (every source loads from any thread; the NetCDF source enters its library
// one thread at a time).

#include <memory>

#include "dataset/datasource.h"
#include "streamlines/pathlines.h"

// Every timestep of source with its time (TDataSource::TimestepTime); the
// series keeps a share of source.
std::shared_ptr<const TTimeSeries> TimeSeriesOf(std::shared_ptr<const TDataSource> source);
