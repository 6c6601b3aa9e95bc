#pragma once
// The part of a grid a frame shows, as the rectangle of grid indices the
// streamline placement's separation grid covers. The renderer hands it to
// the engine, and the window checks an entered dSep against the same
// rectangle, so that a value the window accepts is one the next frame can use.

#include <cstdint>
#include <vector>

#include "dataset/cellraster.h"
#include "dataset/vis.h"
#include "geometry/matrix.h"

struct TGridSurvey;

// Grid indices from Min to Max, both included; empty when Max lies below Min.
struct TIndexRegion {
    TPoint Min = MakePoint(0, 0);
    TPoint Max = MakePoint(-1, -1);
};

// The index rectangle the index maps of a frame show, clamped to the grid (may be empty).
void VisibleIndexRange(const TGridData& Grid, const std::vector<int32_t>& Columns,
                       const std::vector<int32_t>& Rows, TPoint& IndexMin, TPoint& IndexMax);
// The index rectangle of the grid points of every cell the raster shows;
// empty (IndexMax below IndexMin) when it shows none.
void VisibleCellRange(const TCellRaster& Raster, TPoint& IndexMin, TPoint& IndexMax);

// The region a frame of frameWidth x frameHeight frame pixels shows through
// gridToFrame: through the index maps on an axis-aligned rectilinear grid,
// through the grid's cells on any other. raster, when given, is that
// frame's cell raster already made.
TIndexRegion VisibleRegion(const TGridData& grid, const TGridSurvey& survey, const TMatrix3& gridToFrame,
                           int32_t frameWidth, int32_t frameHeight, const TCellRaster* raster = nullptr);

// The box in grid coordinates the separation grid of region spans: the
// corner grid points of the rectangle on an axis-aligned grid, the box of
// every finite grid point in it on any other.
struct TRegionBox {
    TVector2 Low;
    TVector2 High;
};
TRegionBox RegionBox(const TGridData& grid, const TGridSurvey& survey, const TIndexRegion& region);
