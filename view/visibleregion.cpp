#include "view/visibleregion.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "view/framerequest.h"
#include "view/gridmaps.h"

void VisibleIndexRange(const TGridData& Grid, const std::vector<int32_t>& Columns,
                       const std::vector<int32_t>& Rows, TPoint& IndexMin, TPoint& IndexMax) {
    if (Columns.empty() || Rows.empty()) {
        IndexMin = MakePoint(0, 0);
        IndexMax = MakePoint(-1, -1);
        return;
    }
    // A mirrored axis (y up) has its lowest index at the far end of its map.
    const auto [firstColumn, lastColumn] = std::minmax(Columns.front(), Columns.back());
    const auto [firstRow, lastRow] = std::minmax(Rows.front(), Rows.back());
    IndexMin = MakePoint(std::max(firstColumn, 0), std::max(firstRow, 0));
    IndexMax = MakePoint(std::min(lastColumn, Grid.DimX - 1), std::min(lastRow, Grid.DimY - 1));
}

void VisibleCellRange(const TCellRaster& Raster, TPoint& IndexMin, TPoint& IndexMax) {
    int32_t lowI = std::numeric_limits<int32_t>::max(), lowJ = lowI, highI = -1, highJ = -1;
    int32_t last = kNoCellPixel;
    for (const int32_t base : Raster.BasePoints) {
        if (base == kNoCellPixel || base == last) continue;
        last = base;
        const TPoint cell = Raster.CellOf(base);
        lowI = std::min(lowI, cell.x), highI = std::max(highI, cell.x);
        lowJ = std::min(lowJ, cell.y), highJ = std::max(highJ, cell.y);
    }
    if (highI < 0) {
        IndexMin = MakePoint(0, 0);
        IndexMax = MakePoint(-1, -1);
        return;
    }
    // A cell reaches to the grid points one further along i and j.
    IndexMin = MakePoint(lowI, lowJ);
    IndexMax = MakePoint(highI + 1, highJ + 1);
}

TIndexRegion VisibleRegion(const TGridData& grid, const TGridSurvey& survey, const TMatrix3& gridToFrame,
                           int32_t frameWidth, int32_t frameHeight, const TCellRaster* raster) {
    TIndexRegion region;
    if (!survey.AxisAligned) {
        if (raster != nullptr) {
            VisibleCellRange(*raster, region.Min, region.Max);
        } else {
            const std::shared_ptr<const TCellRaster> made = survey.Raster(gridToFrame, frameWidth, frameHeight, false);
            VisibleCellRange(*made, region.Min, region.Max);
        }
        return region;
    }
    std::vector<int32_t> columns(static_cast<std::size_t>(std::max(frameWidth, 0)));
    std::vector<int32_t> rows(static_cast<std::size_t>(std::max(frameHeight, 0)));
    MapScreenToGrid(grid, MatInverse(gridToFrame), columns, rows);
    VisibleIndexRange(grid, columns, rows, region.Min, region.Max);
    return region;
}

TRegionBox RegionBox(const TGridData& grid, const TGridSurvey& survey, const TIndexRegion& region) {
    if (survey.AxisAligned) {
        const TVector3 low = GridPoint(grid, region.Min.x, region.Min.y);
        const TVector3 high = GridPoint(grid, region.Max.x, region.Max.y);
        return {{low.x, low.y}, {high.x, high.y}};
    }
    TRegionBox box{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (int32_t j = region.Min.y; j <= region.Max.y; ++j)
        for (int32_t i = region.Min.x; i <= region.Max.x; ++i) {
            const TVector3 p = GridPoint(grid, i, j);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            box.Low = {std::min(box.Low.x, p.x), std::min(box.Low.y, p.y)};
            box.High = {std::max(box.High.x, p.x), std::max(box.High.y, p.y)};
        }
    return box;
}
