// The streamline engine's construction, its cell walk and its two steps.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "streamlines/ess.h"

namespace {

// v + d for a grid index and a direction of -1, 0 or +1, saturated so that an
// index at the end of the 32-bit range (a seed far outside any grid) cannot
// overflow; the saturated index lies outside every grid all the same.
int32_t Neighbour(int32_t v, int32_t d) {
    const int64_t next = int64_t{v} + d;
    return static_cast<int32_t>(std::clamp<int64_t>(next, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t Sign(int32_t v) { return (v > 0) - (v < 0); }

// True when coordinate p lies strictly beyond grid coordinate g in the
// walking direction d (+1 or -1).
bool IsBeyond(float p, float g, int32_t d) { return d > 0 ? p > g : p < g; }

// The working region intersected with the grid's index range, so that every
// walk stays within grid points that exist; an empty region stays empty.
TPoint ClampedMin(TPoint IndexMin) { return {std::max(IndexMin.x, 0), std::max(IndexMin.y, 0)}; }
TPoint ClampedMax(const TGridData& Grid, TPoint IndexMax) {
    return {std::min(IndexMax.x, Grid.DimX - 1), std::min(IndexMax.y, Grid.DimY - 1)};
}

std::size_t ComputeStepLimit(const TDSepGrid& SepGrid, float Dt) {
    const double width = static_cast<double>(SepGrid.BoxMax().x) - SepGrid.BoxMin().x;
    const double height = static_cast<double>(SepGrid.BoxMax().y) - SepGrid.BoxMin().y;
    const double perimeter = SepGrid.IsEmpty() ? 0.0 : 2.0 * (width + height);
    const double limit = TIntegrator::kStepLimitPerimeters * perimeter / std::fabs(static_cast<double>(Dt)) +
                         TIntegrator::kStepLimitAllowance;
    constexpr double kUnbounded = static_cast<double>(std::numeric_limits<std::size_t>::max() / 2);
    // dt = 0 gives infinity, a NaN dt a NaN: both leave the limit unbounded.
    if (!(limit < kUnbounded)) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(limit);
}

bool IsZero(TVector2 v) { return v.x == 0.0f && v.y == 0.0f; }

}  // namespace

TIntegrator::TIntegrator(const TGridData& Grid, const TDataSet& Data, TPoint IndexMin,
                         TPoint IndexMax, float Dt, float DSep, float DTest)
    : FGrid(Grid),
      FData(Data),
      FSampler(FGrid, FData),
      FIndexMin(ClampedMin(IndexMin)),
      FIndexMax(ClampedMax(Grid, IndexMax)),
      FDt(Dt),
      FSepGrid(GridPoint(Grid, FIndexMin.x, FIndexMin.y), DSep, DTest,
               GridPoint(Grid, FIndexMax.x, FIndexMax.y)),
      FStepLimit(ComputeStepLimit(FSepGrid, Dt)) {}

TIntegrator::~TIntegrator() = default;

TVector2 TIntegrator::CellVelocity(int32_t I, int32_t J, TPoint Dir, TVector2 P) const {
    return FSampler.Interpolate(I, Neighbour(I, Sign(Dir.x)), J, Neighbour(J, Sign(Dir.y)), P);
}

TVector2 TIntegrator::MoveAlong(TVector2 P, TVector2 Direction, float H) {
    const TVector2 moved = VecAdd(P, VecScale(Direction, H));
    if (std::isinf(moved.x) || std::isinf(moved.y))
        throw EQuorvelError(std::string(kOverflowMessage) + " while stepping along a streamline");
    return moved;
}

namespace {

// Moves Index one step at a time in Direction (+1 or -1) while the next index
// lies in Lo..Hi and the coordinate P lies strictly beyond Coordinate(next).
// The range is tested first, so only grid points inside the working region
// (which lies inside the grid) are read; the result is the same as testing
// the coordinate first.
template <class TCoordinate>
int32_t Walk(float P, int32_t Index, int32_t Direction, int32_t Lo, int32_t Hi, TCoordinate Coordinate) {
    int64_t index = Index;
    for (;;) {
        const int64_t next = index + Direction;
        if (next < Lo || next > Hi) break;
        if (!IsBeyond(P, Coordinate(static_cast<int32_t>(next)), Direction)) break;
        index = next;
    }
    return static_cast<int32_t>(index);
}

}  // namespace

int32_t TIntegrator::WalkAlongI(float X, TPoint From, int32_t Direction) const {
    return Walk(X, From.x, Direction, FIndexMin.x, FIndexMax.x,
                [&](int32_t i) { return FSampler.Point(i, From.y).x; });
}

int32_t TIntegrator::WalkAlongJ(float Y, TPoint From, int32_t Direction) const {
    return Walk(Y, From.y, Direction, FIndexMin.y, FIndexMax.y,
                [&](int32_t j) { return FSampler.Point(From.x, j).y; });
}

TPoint TIntegrator::LocateCell(TVector2 P, TPoint Start, TPoint Dir) const {
    TPoint cell = Start;
    if (Dir.x != 0) cell.x = WalkAlongI(P.x, cell, Sign(Dir.x));
    // The walk along J starts afresh even when the walk along I met the bound.
    if (Dir.y != 0) cell.y = WalkAlongJ(P.y, cell, Sign(Dir.y));
    return cell;
}

TTraceStatus TEulerIntegrator::Step(const TSeedPoint& Cell, TPoint Dir, float H, TVector2& Vel,
                                    TVector2& Pos) const {
    Vel = VecNormalize(CellVelocity(Cell.I, Cell.J, Dir, Pos));
    if (IsZero(Vel)) return tsZeroVelocity;
    Pos = MoveAlong(Pos, Vel, H);
    return tsRunning;
}

TTraceStatus TRungeKutta2Integrator::Step(const TSeedPoint& Cell, TPoint Dir, float H, TVector2& Vel,
                                          TVector2& Pos) const {
    const TVector2 k1 = VecNormalize(CellVelocity(Cell.I, Cell.J, Dir, Pos));
    TTraceStatus status = IsZero(k1) ? tsZeroVelocity : tsRunning;
    const float halfStep = H * 0.5f;
    const TVector2 mid = MoveAlong(Pos, k1, halfStep);
    // The midpoint's cell is walked from the current cell, its direction taken
    // against the current-cell record (the seed position before the first step).
    const TPoint midDir{SignOfDifference(mid.x, Cell.Pos.x), SignOfDifference(mid.y, Cell.Pos.y)};
    const TPoint midCell = LocateCell(mid, TPoint{Cell.I, Cell.J}, midDir);
    const TVector2 k2 = VecNormalize(CellVelocity(midCell.x, midCell.y, midDir, mid));
    Vel = k2;
    if (IsZero(k2)) status = tsZeroVelocity;
    Pos = MoveAlong(Pos, k2, H);
    return status;
}
