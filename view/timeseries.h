#pragma once
// A data source's timesteps as pathlines and streaklines read them: the
// physical time of each timestep and a loader that any thread may call
// (every source loads from any thread; the NetCDF source enters its library
// one thread at a time).

#include <cstddef>
#include <memory>

#include "dataset/datasource.h"
#include "streamlines/pathlines.h"

// Every timestep of source with its time (TDataSource::TimestepTime); the
// series keeps a share of source. With keptBytes, the timesteps loaded
// first are kept until they fill that many bytes, so that the frames of a
// capture, each tracing from the release on, read them once.
std::shared_ptr<const TTimeSeries> TimeSeriesOf(std::shared_ptr<const TDataSource> source,
                                                std::size_t keptBytes = 0);
