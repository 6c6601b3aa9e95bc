#pragma once
// Pathlines and streaklines of a time-dependent flow. Particles are carried
// by the velocity interpolated bilinearly inside the grid's cells
// (dataset/cells.h) and linearly in time between the two timesteps around
// the particle's time. A pathline is the path of one particle released at a
// seed; a streakline is the curve, at one moment, of all particles released
// at a seed since the release, as dye from a nozzle shows it.
//
// Each span between two timesteps is crossed in equal classic fourth-order
// Runge-Kutta steps, at least kLeastStepsPerTimestep of them and enough that
// no step carries a particle at the span's largest speed further than
// kCellFraction of a mean cell (the extent of the grid's points over its
// cells, in the narrower direction): the step resolves both the time
// spacing of the timesteps and the grid.
//
// Positions are grid coordinates; times are the timesteps' physical times
// (k * TimestepDelta for grid files, the time coordinate for NetCDF). A
// particle ends where it leaves the grid (tsOutOfRange on its last sample)
// or reaches a cell with a corner without data (tsZeroVelocity). Plain C++.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "dataset/cells.h"
#include "dataset/vis.h"
#include "streamlines/control.h"
#include "streamlines/tracesample.h"

inline constexpr int32_t kLeastStepsPerTimestep = 4;
inline constexpr double kCellFraction = 0.5;
// Bounds the work of a span whose speed is absurdly high for its grid.
inline constexpr int64_t kMostStepsPerTimestep = 100000;
// A span of many steps keeps every few steps' sample of a pathline and
// releases a streakline's particle every few steps, no more than this many
// per span (always the span's last): the lines stay as fine as a frame
// shows them while their memory and the streaklines' work stay bounded.
inline constexpr int64_t kMostSamplesPerTimestep = 256;
// The most samples a trace may come to (seeds times spans times
// kMostSamplesPerTimestep): a trace that could hold more is refused before
// it starts, as it might not fit in memory.
inline constexpr int64_t kMostTracedSamples = int64_t{1} << 23;

// The timesteps a trace reads: their times, ascending, and how to load each.
// Load must be safe to call from the thread that traces.
struct TTimeSeries {
    std::vector<double> Times;
    std::function<TDataSet(std::size_t)> Load;
};

// Traced lines with the time of every sample. Samples keep Pos, Status and
// the cell (I, J) they lie in; Normal is not used.
struct TTimedLines {
    std::vector<std::vector<TStreamSample>> Lines;
    std::vector<std::vector<double>> Times;  // per line, per sample
};

// Raises EQuorvelError unless the times from timestep first to timestep last
// are finite and grow strictly.
void CheckIncreasingTimes(const std::vector<double>& times, std::size_t first, std::size_t last);

// Both raise EQuorvelError for a trace beyond kMostTracedSamples, and for
// times that do not grow (CheckIncreasingTimes).
//
// The pathline of each seed released at the time of timestep release and
// followed to the time of timestep until (release <= until, both below the
// series' count). The time of a sample is the moment the particle was there.
// A seed outside the grid gives a line of its seed alone, status
// tsOutOfRange. Stops early, with what was traced, once control is
// cancelled (control may be null).
TTimedLines TracePathlines(const TGridCells& cells, const TTimeSeries& series, std::span<const TVector2> seeds,
                           std::size_t release, std::size_t until, const TPlacementControl* control = nullptr);

// The streakline of each seed at the time of timestep until: the particles
// released at the seed at the start of every step (every few steps in a
// span of many, see kMostSamplesPerTimestep) from the time of timestep
// release on, and one at the seed itself, ordered from the oldest to the
// newest. The time of a sample is the moment its particle was
// released. Particles that have ended (left the grid, met no data) are
// dropped, and the line is split where they were.
TTimedLines TraceStreaklines(const TGridCells& cells, const TTimeSeries& series, std::span<const TVector2> seeds,
                             std::size_t release, std::size_t until, const TPlacementControl* control = nullptr);
