#pragma once
// What a view needs to know of a grid's shape before it draws it, worked out
// once per grid: see TGridSurvey.

#include <memory>
#include <mutex>
#include <string>

#include "dataset/axes.h"
#include "dataset/cellraster.h"
#include "dataset/cells.h"
#include "dataset/longitudewrap.h"
#include "dataset/vis.h"
#include "geometry/matrix.h"
#include "streamlines/ess.h"

// What drawing needs of a grid's shape, worked out once per grid and shared
// by every frame drawn from it: whether the index maps of axis-aligned
// rectilinear grids are exact for it, and its cells for every other grid
// (and for the smooth background on any grid). The cells are built when
// first asked for, so an axis-aligned grid drawn blocky never pays for them.
struct TGridSurvey {
    explicit TGridSurvey(const TGridData& grid)
        : AxisAligned(IsAxisAlignedRectilinear(grid)),
          Axes(AxisAligned ? AxesOfAxisAlignedGrid(grid) : nullptr),
          PeriodX(PeriodInX(grid)),
          FGrid(grid) {}
    bool AxisAligned;
    // The axes of an axis-aligned grid; null for any other.
    std::shared_ptr<const TGridAxes> Axes;
    // The period in x of a global longitude grid (dataset/longitudewrap.h); 0 for none.
    float PeriodX;
    // The grid's cells; safe to call from any thread.
    const TGridCells& Cells() const;
    // The boundary edges the grid's cells join (none on an axis-aligned grid,
    // which is never looked at through cells), in words: "none", or
    // "i = 0 with i = 128 (47 edges)".
    std::string SeamsText() const;

    // The cell raster of a frame (see RasteriseCells). The latest one is
    // kept, so that the next frame of the same view and size (a new
    // timestep, a new colour) reuses it; safe to call from any thread.
    std::shared_ptr<const TCellRaster> Raster(const TMatrix3& GridToFrame, int32_t width, int32_t height,
                                              bool WithLocal) const;
    // The cell raster kept last; null before any was made.
    std::shared_ptr<const TCellRaster> KeptRaster() const {
        const std::lock_guard<std::mutex> lock(FKeptLock);
        return FKept;
    }

private:
    TGridData FGrid;
    mutable std::once_flag FCellsBuilt;
    mutable std::unique_ptr<const TGridCells> FCells;  // once FCellsBuilt
    mutable std::mutex FKeptLock;
    mutable std::shared_ptr<const TCellRaster> FKept;  // guarded by FKeptLock
    mutable TMatrix3 FKeptTransform;                   // what FKept was made for
};

// The survey of grid, to be shared.
std::shared_ptr<const TGridSurvey> SurveyGrid(const TGridData& grid);
// The grid's cells for the streamline engine: null where the axis-aligned
// path is exact.
std::shared_ptr<const TGridCells> EngineCells(const std::shared_ptr<const TGridSurvey>& survey);
// What the engine shares with a placement on the surveyed grid: its cells or
// its axes, and the memory pool.
TEngineShares EngineShares(const std::shared_ptr<const TGridSurvey>& survey,
                           std::shared_ptr<TPlacementMemoryPool> memory);
