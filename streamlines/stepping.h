#pragma once
// The engine's cell walk and the field its step schemes read, inline for the
// engine's own sources: Step calls them, and so does the tracing loop,
// directly and once per step, without a virtual call in between.

#include <algorithm>
#include <cmath>
#include <limits>

#include "dataset/geographic.h"
#include "streamlines/ess.h"
#include "streamlines/stepscheme.h"

namespace EngineStep {

inline int32_t Sign(int32_t v) { return (v > 0) - (v < 0); }

// True when coordinate p lies strictly beyond grid coordinate g in the
// walking direction d (+1 or -1).
inline bool IsBeyond(float p, float g, int32_t d) { return d > 0 ? p > g : p < g; }

inline bool IsZero(TVector2 v) { return IsZeroVector(v); }

// Moves Index one step at a time in Direction (+1 or -1) while the next index
// lies in Lo..Hi and the coordinate P lies strictly beyond Coordinate(next).
// The range is tested first, so only grid points inside the working region
// (which lies inside the grid) are read; the result is the same as testing
// the coordinate first.
//
// A step shorter than a cell moves the index by one or not at all, as often
// one as the other: a branch on it would be guessed wrong half the time. The
// first two moves are therefore judged together without a branch, reading
// the two grid points ahead (each clamped into Lo..Hi, so that a read never
// leaves the region; a clamped read only serves a move that the range test
// refuses), and only a third move goes on one at a time.
template <class TCoordinate>
[[gnu::always_inline]] inline int32_t Walk(float P, int32_t Index, int32_t Direction, int32_t Lo, int32_t Hi,
                                           TCoordinate Coordinate) {
    if (Lo > Hi) [[unlikely]]
        return Index;  // an empty region: no next index lies in it
    const int64_t index = Index;
    const int64_t first = index + Direction, second = first + Direction;
    auto inRange = [&](int64_t i) { return i >= Lo && i <= Hi; };
    auto clamped = [&](int64_t i) { return static_cast<int32_t>(std::clamp<int64_t>(i, Lo, Hi)); };
    const bool movesOnce = inRange(first) & IsBeyond(P, Coordinate(clamped(first)), Direction);
    const bool movesTwice = movesOnce & inRange(second) & IsBeyond(P, Coordinate(clamped(second)), Direction);
    if (!movesTwice) [[likely]]
        return static_cast<int32_t>(index + static_cast<int64_t>(movesOnce) * Direction);
    int64_t at = second;
    for (;;) {
        const int64_t next = at + Direction;
        if (!inRange(next)) break;
        if (!IsBeyond(P, Coordinate(static_cast<int32_t>(next)), Direction)) break;
        at = next;
    }
    return static_cast<int32_t>(at);
}

}  // namespace EngineStep

// The grid's points, read through the sampler.
struct TIntegrator::TPointReader {
    const TFieldSampler& Sampler;
    void PrefetchAhead(TVector2, TVector2, float) const {}
    float X(int32_t i, int32_t j) const { return Sampler.Point(i, j).x; }
    float Y(int32_t i, int32_t j) const { return Sampler.Point(i, j).y; }
    TVector3 Point(int32_t i, int32_t j) const { return Sampler.Point(i, j); }
    TVector2 Velocity(int32_t i, int32_t j, int32_t di, int32_t dj, TVector2 p) const {
        return Sampler.InterpolateToward(i, j, di, dj, p);
    }
};

// The axes of an axis-aligned rectilinear grid. Only grid points of the
// working region are read, and the region lies inside the grid.
struct TIntegrator::TAxesReader {
    const TFieldSampler& Sampler;
    const TGridAxes& Axes;
    const float* XAxis = Axes.X.data();
    const float* YAxis = Axes.Y.data();
    // Fetches the cells that a trace at P heading along Direction with steps
    // of Length samples in the step after next (at one and one and a half
    // steps ahead) while this one is taken, so that their velocities arrive
    // from memory in time. A guess that changes no value.
    void PrefetchAhead(TVector2 P, TVector2 Direction, float Length) const {
        const double x = (static_cast<double>(P.x) - XAxis[0]) * Axes.ColumnsPerUnit;
        const double y = (static_cast<double>(P.y) - YAxis[0]) * Axes.RowsPerUnit;
        const double dx = static_cast<double>(Direction.x) * Length * Axes.ColumnsPerUnit;
        const double dy = static_cast<double>(Direction.y) * Length * Axes.RowsPerUnit;
        constexpr double kFar = 1e9;  // beyond every grid: no guess then
        if (!(std::fabs(x) < kFar && std::fabs(y) < kFar && std::fabs(dx) < kFar && std::fabs(dy) < kFar)) return;
        Sampler.PrefetchCell(static_cast<int64_t>(x + dx), static_cast<int64_t>(y + dy));
        Sampler.PrefetchCell(static_cast<int64_t>(x + 1.5 * dx), static_cast<int64_t>(y + 1.5 * dy));
    }
    float X(int32_t i, int32_t) const { return XAxis[i]; }
    float Y(int32_t, int32_t j) const { return YAxis[j]; }
    // Only x and y of a current-cell record are read.
    TVector3 Point(int32_t i, int32_t j) const { return {XAxis[i], YAxis[j], 1.0f}; }
    TVector2 Velocity(int32_t i, int32_t j, int32_t di, int32_t dj, TVector2 p) const {
        return Sampler.InterpolateTowardOnAxes(XAxis, YAxis, i, j, di, dj, p);
    }
};

inline TIntegrator::TPointReader TIntegrator::PointReader() const { return TPointReader{FSampler}; }

template <class TReader>
inline TVector2 TIntegrator::CellVelocity(const TReader& Reader, int32_t I, int32_t J, TPoint Dir, TVector2 P) const {
    const TVector2 v = Reader.Velocity(I, J, Dir.x, Dir.y, P);
    // A NaN or infinite velocity at a corner the interpolation uses marks
    // missing data (land, walls) and carries into the result: there is no
    // flow to follow, as where the field vanishes. Finite data is untouched.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) [[unlikely]]
        return {};
    if (FGrid.Geographic) [[unlikely]]
        return Geographic::PlaneVelocity(v, P.y);
    return v;
}

template <class TReader>
inline int32_t TIntegrator::WalkAlongI(const TReader& Reader, float X, TPoint From, int32_t Direction) const {
    return EngineStep::Walk(X, From.x, Direction, FIndexMin.x, FIndexMax.x,
                            [&](int32_t i) { return Reader.X(i, From.y); });
}

template <class TReader>
inline int32_t TIntegrator::WalkAlongJ(const TReader& Reader, float Y, TPoint From, int32_t Direction) const {
    return EngineStep::Walk(Y, From.y, Direction, FIndexMin.y, FIndexMax.y,
                            [&](int32_t j) { return Reader.Y(From.x, j); });
}

template <class TReader>
inline TPoint TIntegrator::FindCell(const TReader& Reader, TVector2 P, TPoint Start, TPoint Dir) const {
    using EngineStep::Sign;
    TPoint cell = Start;
    if (Dir.x != 0) cell.x = WalkAlongI(Reader, P.x, cell, Sign(Dir.x));
    // The walk along J starts afresh even when the walk along I met the bound.
    if (Dir.y != 0) cell.y = WalkAlongJ(Reader, P.y, cell, Sign(Dir.y));
    return cell;
}

// What a step scheme reads: the velocity and the cell walk through Reader.
template <class TReader>
struct TIntegrator::TStepField {
    const TIntegrator& Engine;
    const TReader& Reader;
    TVector2 Velocity(int32_t I, int32_t J, TPoint Dir, TVector2 P) const {
        return Engine.CellVelocity(Reader, I, J, Dir, P);
    }
    TPoint FindCell(TVector2 P, TPoint Start, TPoint Dir) const { return Engine.FindCell(Reader, P, Start, Dir); }
};

template <class TScheme>
TTraceStatus TIntegrator::StepWith(const TSeedPoint& Cell, TPoint Dir, float H, TVector2& Vel, TVector2& Pos) const {
    using EngineStep::Sign;
    const TPointReader reader = PointReader();
    return TScheme::Advance(TStepField<TPointReader>{*this, reader}, Cell, TPoint{Sign(Dir.x), Sign(Dir.y)}, H, Vel,
                            Pos);
}
