// The streamline engine's construction and its cell walk.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "streamlines/ess.h"
#include "streamlines/stepping.h"

namespace {

// Seeds are proposed this many times dSep beside a sample: a little beyond
// dSep whatever the units of the grid, so that the spacing follows dSep
// however small it is. At dSep 0.8 this is the 0.9 of a fixed margin of 0.1.
constexpr double kSeedDistanceFactor = 1.125;

// The working region intersected with the grid's index range, so that every
// walk stays within grid points that exist; an empty region stays empty.
TPoint ClampedMin(TPoint IndexMin) { return {std::max(IndexMin.x, 0), std::max(IndexMin.y, 0)}; }
TPoint ClampedMax(const TGridData& Grid, TPoint IndexMax) {
    return {std::min(IndexMax.x, Grid.DimX - 1), std::min(IndexMax.y, Grid.DimY - 1)};
}

// The separation grid's box over the working region: on the axis-aligned
// path from its first to its last grid point; through cells the least and
// greatest coordinates of the region's finite grid points (an empty box when
// it has none).
struct TBox {
    TVector3 Low, High;
};
TBox WorkingBox(const TGridData& Grid, TPoint IndexMin, TPoint IndexMax, const TGridCells* Cells) {
    if (Cells == nullptr) return {GridPoint(Grid, IndexMin.x, IndexMin.y), GridPoint(Grid, IndexMax.x, IndexMax.y)};
    // The part of a large grid in view need not be scanned point by point
    // for every placement: the cells hold the bounds of blocks of its points.
    const bool sameGrid = Cells->Grid().Points == Grid.Points && Cells->Grid().DimX == Grid.DimX &&
                          Cells->Grid().DimY == Grid.DimY;
    const TPointBounds bounds =
        sameGrid ? Cells->PointBounds(IndexMin, IndexMax) : FinitePointBounds(Grid, IndexMin, IndexMax);
    if (bounds.Empty) return {Vector3(1.0f, 1.0f, 1.0f), Vector3(0.0f, 0.0f, 1.0f)};
    return {Vector3(bounds.Low.x, bounds.Low.y, 1.0f), Vector3(bounds.High.x, bounds.High.y, 1.0f)};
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

std::size_t ComputeProgressWindow(float DSep, float Dt) {
    const double steps = std::ceil(TIntegrator::kProgressWindowSeparations * std::fabs(static_cast<double>(DSep)) /
                                   std::fabs(static_cast<double>(Dt)));
    constexpr double kUnbounded = static_cast<double>(std::numeric_limits<std::size_t>::max() / 2);
    // dt = 0 gives infinity, a NaN dSep or dt a NaN: no window then.
    if (!(steps < kUnbounded)) return std::numeric_limits<std::size_t>::max();
    return std::max(static_cast<std::size_t>(steps), TIntegrator::kLeastProgressWindow);
}

// Axes that belong to a grid of Grid's size; others are not used.
std::shared_ptr<const TGridAxes> AxesFitting(std::shared_ptr<const TGridAxes> Axes, const TGridData& Grid) {
    if (!Axes || Grid.DimX <= 0 || Grid.DimY <= 0) return nullptr;
    if (Axes->X.size() != static_cast<std::size_t>(Grid.DimX) || Axes->Y.size() != static_cast<std::size_t>(Grid.DimY))
        return nullptr;
    return Axes;
}

double LeastProgressSqr(std::size_t Window, float Dt) {
    const double least = TIntegrator::kLeastProgress * static_cast<double>(Window) * std::fabs(static_cast<double>(Dt));
    return least * least;
}

}  // namespace

TIntegrator::TIntegrator(const TGridData& Grid, const TDataSet& Data, TPoint IndexMin,
                         TPoint IndexMax, float Dt, float DSep, float DTest,
                         std::shared_ptr<const TGridCells> Cells)
    : TIntegrator(Grid, Data, IndexMin, IndexMax, Dt, DSep, DTest, TEngineShares{std::move(Cells), nullptr, nullptr}) {}

TIntegrator::TIntegrator(const TGridData& Grid, const TDataSet& Data, TPoint IndexMin,
                         TPoint IndexMax, float Dt, float DSep, float DTest, TEngineShares Shares)
    : TIntegrator(Grid, Data, ClampedMin(IndexMin), ClampedMax(Grid, IndexMax), Dt, DSep, DTest, Shares, [&] {
          const TBox box = WorkingBox(Grid, ClampedMin(IndexMin), ClampedMax(Grid, IndexMax), Shares.Cells.get());
          return TWorkingBox{box.Low, box.High};
      }(), Shares.Memory ? Shares.Memory->Take() : TPlacementMemory{}) {}

TIntegrator::TIntegrator(const TGridData& Grid, const TDataSet& Data, TPoint IndexMin,
                         TPoint IndexMax, float Dt, float DSep, float DTest,
                         TEngineShares Shares, const TWorkingBox& Box, TPlacementMemory&& Memory)
    : FGrid(Grid),
      FData(Data),
      FSampler(FGrid, FData),
      FCells(std::move(Shares.Cells)),
      FAxes(FCells ? nullptr : AxesFitting(std::move(Shares.Axes), Grid)),
      FMemoryPool(std::move(Shares.Memory)),
      FIndexMin(IndexMin),
      FIndexMax(IndexMax),
      FDt(Dt),
      FSepGrid(Box.Low, DSep, DTest, Box.High, std::move(Memory.SepGrid)),
      FStepLimit(ComputeStepLimit(FSepGrid, Dt)),
      FProgressWindow(ComputeProgressWindow(DSep, Dt)),
      FLeastProgressSqr(LeastProgressSqr(FProgressWindow, Dt)),
      FSeedDistance(StoreFloat(kSeedDistanceFactor * FSepGrid.DSep(), "while computing the seed distance from dSep")) {
    if (FCells) FCellField.emplace(FGrid, FData);
    // The period matters only where a trace can reach both edges it joins.
    if (Shares.PeriodX > 0 && IndexMin.x == 0 && IndexMax.x == Grid.DimX - 1) FPeriodX = Shares.PeriodX;
    FSamples = std::move(Memory.Samples);
    FSamples.Reset();
    FStreamlines = std::move(Memory.Streamlines);
    FStreamlines.clear();
    FRejected = std::move(Memory.Rejected);
    FRejected.clear();
    FForward = std::move(Memory.Forward);
    FBackward = std::move(Memory.Backward);
}

TIntegrator::~TIntegrator() {
    if (!FMemoryPool) return;
    // The streamlines die with the engine: their samples may serve another.
    TPlacementMemory memory;
    memory.Samples = std::move(FSamples);
    memory.Streamlines = std::move(FStreamlines);
    memory.Rejected = std::move(FRejected);
    memory.Forward = std::move(FForward);
    memory.Backward = std::move(FBackward);
    memory.SepGrid = FSepGrid.ReleaseMemory();
    FMemoryPool->GiveBack(std::move(memory));
}

void EngineStep::RaiseStepOverflow() {
    throw EQuorvelError(std::string(kOverflowMessage) + " while stepping along a streamline");
}

TPoint TIntegrator::LocateCell(TVector2 P, TPoint Start, TPoint Dir) const {
    return FindCell(PointReader(), P, Start, Dir);
}
