#pragma once
// A data source's timesteps as pathlines and streaklines read them: the
// physical time of each timestep and a loader that any thread may call.

#include <cstddef>
#include <memory>

#include "dataset/datasource.h"
#include "streamlines/pathlines.h"

// Loads a timestep of source from any thread: our own files are read by
// each thread on its own, while other sources (the NetCDF library) are
// entered by one thread at a time.
TDataSet LoadTimestepShared(const TDataSource& source, std::size_t index);

// Every timestep of source with its time (TDataSource::TimestepTime); the
// series keeps a share of source.
std::shared_ptr<const TTimeSeries> TimeSeriesOf(std::shared_ptr<const TDataSource> source);
