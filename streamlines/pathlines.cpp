#include "streamlines/pathlines.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "geometry/error.h"
#include "geometry/numberformat.h"

namespace {

// A position or a velocity, carried in double precision between steps.
struct TPlanar {
    double X = 0;
    double Y = 0;
};

TPlanar Along(TPlanar p, TPlanar v, double h) { return {p.X + v.X * h, p.Y + v.Y * h}; }
TVector2 Stored(TPlanar p) { return Vector2(static_cast<float>(p.X), static_cast<float>(p.Y)); }

struct TParticle {
    TPlanar Pos;
    TPoint Cell{};
    double Released = 0;
    TTraceStatus Status = tsRunning;  // tsRunning while it moves on
};

// Times as printf's %g names them.
constexpr int kTimeDigits = 6;
std::string TimeText(double t) { return SignificantText(t, kTimeDigits); }

// The largest finite speed of a timestep.
double LargestSpeed(const TGridData& grid, const TDataSet& data) {
    const auto stride = static_cast<std::size_t>(std::max(RecordStride(grid), 2));
    double largest = 0;
    for (std::size_t r = 0; r + 1 < data.Length(); r += stride) {
        const float* record = data.Values() + r;
        if (HasVelocity(record)) largest = std::max(largest, std::hypot(double{record[0]}, double{record[1]}));
    }
    return largest;
}

// The extent of the grid's points over its cells, in the narrower
// direction; 0 without cells.
double MeanCellSize(const TGridCells& cells) {
    if (cells.CellsI() == 0 || cells.CellsJ() == 0) return 0;
    const TPointBounds bounds = cells.PointBounds(MakePoint(0, 0), MakePoint(cells.CellsI(), cells.CellsJ()));
    if (bounds.Empty) return 0;
    return std::min((double{bounds.High.x} - bounds.Low.x) / cells.CellsI(),
                    (double{bounds.High.y} - bounds.Low.y) / cells.CellsJ());
}

// The flow between two timesteps: each interpolated in its cells, the two
// blended linearly in time.
class TFlowSpan {
public:
    TFlowSpan(const TGridCells& cells, const TDataSet& first, const TDataSet& second, double start, double end)
        : FCells(cells), FFirst(cells.Grid(), first), FSecond(cells.Grid(), second), FStart(start), FEnd(end) {}

    // The velocity at p and time t, the cell of p found from cell on; none
    // where p lies in no cell or a corner has no data, with ending saying
    // which.
    std::optional<TPlanar> Velocity(TPlanar p, double t, TPoint& cell, TTraceStatus& ending) const {
        const TCellWalk walk = FCells.Walk(cell, Stored(p));
        if (walk.Outcome != TWalkOutcome::Inside) {
            ending = tsOutOfRange;
            return std::nullopt;
        }
        cell = walk.Cell;
        const std::optional<TVector2> a = FFirst.Velocity(walk.Cell, walk.Local);
        const std::optional<TVector2> b = FSecond.Velocity(walk.Cell, walk.Local);
        if (!a || !b) {
            ending = tsZeroVelocity;
            return std::nullopt;
        }
        const double w = FEnd > FStart ? (t - FStart) / (FEnd - FStart) : 0.0;
        return TPlanar{(1 - w) * a->x + w * b->x, (1 - w) * a->y + w * b->y};
    }

    // One classic Runge-Kutta step of h from time t; false, with the
    // particle left where it was and its status set, when a stage or the
    // end position lies in no cell or without data.
    bool Step(TParticle& particle, double t, double h) const {
        TPoint cell = particle.Cell;
        TTraceStatus ending = tsRunning;
        const double half = h / 2;
        const auto k1 = Velocity(particle.Pos, t, cell, ending);
        const auto k2 = k1 ? Velocity(Along(particle.Pos, *k1, half), t + half, cell, ending) : std::nullopt;
        const auto k3 = k2 ? Velocity(Along(particle.Pos, *k2, half), t + half, cell, ending) : std::nullopt;
        const auto k4 = k3 ? Velocity(Along(particle.Pos, *k3, h), t + h, cell, ending) : std::nullopt;
        if (!k4) {
            particle.Status = ending;
            return false;
        }
        const TPlanar v{(k1->X + 2 * k2->X + 2 * k3->X + k4->X) / 6, (k1->Y + 2 * k2->Y + 2 * k3->Y + k4->Y) / 6};
        const TPlanar next = Along(particle.Pos, v, h);
        const TCellWalk arrival = FCells.Walk(cell, Stored(next));
        if (arrival.Outcome != TWalkOutcome::Inside) {
            particle.Status = tsOutOfRange;
            return false;
        }
        particle.Pos = next;
        particle.Cell = arrival.Cell;
        return true;
    }

    double Start() const { return FStart; }
    double End() const { return FEnd; }

private:
    const TGridCells& FCells;
    TCellField FFirst;
    TCellField FSecond;
    double FStart;
    double FEnd;
};

// The steps that cross span: see the header.
int64_t StepsOf(double duration, double speed, double cellSize) {
    double steps = kLeastStepsPerTimestep;
    if (cellSize > 0) steps = std::max(steps, std::ceil(duration * speed / (kCellFraction * cellSize)));
    return static_cast<int64_t>(std::min(steps, static_cast<double>(kMostStepsPerTimestep)));
}

// A particle at seed, released at time t; ended (tsOutOfRange) when the
// seed lies in no cell.
TParticle Release(const TGridCells& cells, TVector2 seed, double t) {
    TParticle particle{{seed.x, seed.y}, {}, t, tsRunning};
    const TCellWalk found = cells.Locate(seed);
    if (found.Outcome == TWalkOutcome::Inside) particle.Cell = found.Cell;
    else particle.Status = tsOutOfRange;
    return particle;
}

TStreamSample SampleOf(const TParticle& particle) {
    TStreamSample sample;
    sample.I = particle.Cell.x;
    sample.J = particle.Cell.y;
    sample.Pos = Stored(particle.Pos);
    sample.Status = particle.Status;
    return sample;
}

// Which steps of a span of many steps count (see kMostSamplesPerTimestep):
// a streakline releases a particle at the start of every stride-th step, a
// pathline keeps the end of every stride-th step and of the span's last.
struct TStepMarks {
    bool Releases;
    bool Keeps;
};

// Walks the spans from timestep release to timestep until, calling
// atStep(span, t, h, marks) for every step; stops early once control is
// cancelled.
template <class TAtStep>
void CrossSpans(const TGridCells& cells, const TTimeSeries& series, std::size_t release, std::size_t until,
                const TPlacementControl* control, TAtStep atStep) {
    CheckIncreasingTimes(series.Times, release, until);
    const double cellSize = MeanCellSize(cells);
    TDataSet first = series.Load(release);
    double firstSpeed = LargestSpeed(cells.Grid(), first);
    for (std::size_t k = release; k < until; ++k) {
        if (control && control->IsCancelled()) return;
        TDataSet second = series.Load(k + 1);
        const double secondSpeed = LargestSpeed(cells.Grid(), second);
        const TFlowSpan span(cells, first, second, series.Times[k], series.Times[k + 1]);
        const double duration = span.End() - span.Start();
        const int64_t steps = StepsOf(duration, std::max(firstSpeed, secondSpeed), cellSize);
        const int64_t stride = (steps + kMostSamplesPerTimestep - 1) / kMostSamplesPerTimestep;
        for (int64_t n = 0; n < steps; ++n) {
            if (control && control->IsCancelled()) return;
            // Each step's start from the span's start, so that the last one
            // ends on the next timestep's time.
            const double t = span.Start() + duration * static_cast<double>(n) / static_cast<double>(steps);
            const double next = n + 1 == steps ? span.End() : span.Start() + duration * static_cast<double>(n + 1) /
                                                                                  static_cast<double>(steps);
            atStep(span, t, next - t, TStepMarks{n % stride == 0, (n + 1) % stride == 0 || n + 1 == steps});
        }
        first = std::move(second);
        firstSpeed = secondSpeed;
    }
}

void CheckSeries(const TTimeSeries& series, std::size_t seeds, std::size_t release, std::size_t until) {
    if (until >= series.Times.size())
        throw EQuorvelError("Timestep " + std::to_string(until) + " does not exist: the data set has " +
                            std::to_string(series.Times.size()) + " timesteps");
    const double samples = static_cast<double>(seeds) * static_cast<double>(until - release) *
                           static_cast<double>(kMostSamplesPerTimestep);
    if (samples > static_cast<double>(kMostTracedSamples))
        throw EQuorvelError("Too many particles: " + std::to_string(seeds) + " seeds over " +
                            std::to_string(until - release) + " timesteps could take " +
                            std::to_string(static_cast<int64_t>(samples)) + " samples, more than the " +
                            std::to_string(kMostTracedSamples) + " traced at once; use fewer seeds or timesteps");
}

}  // namespace

void CheckIncreasingTimes(const std::vector<double>& times, std::size_t first, std::size_t last) {
    for (std::size_t k = first; k <= last && k < times.size(); ++k) {
        if (!std::isfinite(times[k]))
            throw EQuorvelError("Pathlines and streaklines need the time of every timestep: timestep " +
                                std::to_string(k) + " has none");
        if (k > first && !(times[k] > times[k - 1]))
            throw EQuorvelError("Pathlines and streaklines need timesteps at increasing times: timestep " +
                                std::to_string(k - 1) + " is at t = " + TimeText(times[k - 1]) + ", timestep " +
                                std::to_string(k) + " at t = " + TimeText(times[k]));
    }
}

TTimedLines TracePathlines(const TGridCells& cells, const TTimeSeries& series, std::span<const TVector2> seeds,
                           std::size_t release, std::size_t until, const TPlacementControl* control) {
    TTimedLines traced;
    if (release > until) return traced;
    CheckSeries(series, seeds.size(), release, until);
    std::vector<TParticle> particles;
    for (const TVector2 seed : seeds) {
        particles.push_back(Release(cells, seed, series.Times[release]));
        traced.Lines.push_back({SampleOf(particles.back())});
        traced.Times.push_back({series.Times[release]});
    }
    CrossSpans(cells, series, release, until, control, [&](const TFlowSpan& span, double t, double h, TStepMarks marks) {
        for (std::size_t s = 0; s < particles.size(); ++s) {
            TParticle& particle = particles[s];
            if (particle.Status != tsRunning) continue;
            if (!span.Step(particle, t, h)) {
                // It ends where it is: the last sample, or a sample of its own
                // when the steps since the last one were not kept.
                const TStreamSample end = SampleOf(particle);
                if (traced.Lines[s].back().Pos == end.Pos) {
                    traced.Lines[s].back().Status = end.Status;
                } else {
                    traced.Lines[s].push_back(end);
                    traced.Times[s].push_back(t);
                }
            } else if (marks.Keeps) {
                traced.Lines[s].push_back(SampleOf(particle));
                traced.Times[s].push_back(t + h);
            }
        }
    });
    return traced;
}

TTimedLines TraceStreaklines(const TGridCells& cells, const TTimeSeries& series, std::span<const TVector2> seeds,
                             std::size_t release, std::size_t until, const TPlacementControl* control) {
    TTimedLines traced;
    if (release > until) return traced;
    CheckSeries(series, seeds.size(), release, until);
    // Per seed, its particles from the oldest to the newest.
    std::vector<std::vector<TParticle>> dye(seeds.size());
    CrossSpans(cells, series, release, until, control, [&](const TFlowSpan& span, double t, double h, TStepMarks marks) {
        for (std::size_t s = 0; s < seeds.size(); ++s) {
            if (marks.Releases) dye[s].push_back(Release(cells, seeds[s], t));
            for (TParticle& particle : dye[s])
                if (particle.Status == tsRunning) span.Step(particle, t, h);
        }
    });
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        dye[s].push_back(Release(cells, seeds[s], series.Times[until]));
        bool open = false;  // the last line of traced belongs to this seed and goes on
        for (const TParticle& particle : dye[s]) {
            if (particle.Status != tsRunning) {
                open = false;
                continue;
            }
            if (!open) {
                traced.Lines.emplace_back();
                traced.Times.emplace_back();
                open = true;
            }
            traced.Lines.back().push_back(SampleOf(particle));
            traced.Times.back().push_back(particle.Released);
        }
    }
    return traced;
}
