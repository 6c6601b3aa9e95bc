#pragma once
// The cell under every pixel of a frame: per pixel, the base grid point of
// the grid cell that holds the pixel's grid position, or none. Built by
// scan-converting every cell once, so a frame costs O(cells + pixels) and a
// pixel's lookup afterwards is one table read.
//
// Pixel (c, r) stands for the frame position (c, r) itself, as in the
// index maps of axis-aligned grids. A pixel lies in a cell when that
// position lies in the cell's closed quadrilateral (in frame space, after
// the grid-to-frame transform, which maps cells to cells). Cells are drawn
// in index order, j outer and i inner, each over the pixels before it, so
// where cells overlap (a folded grid, and the pixels exactly on a shared
// edge) the cell with the larger (j, i) wins, the same rule as
// TGridCells::Locate. A pixel is tested against an edge shared by two cells
// with the same arithmetic from either side, so no pixel between two cells
// is lost. The cells whose bounding boxes hold a pixel position are picked
// without a branch per cell, and their shapes (convex, or which corner is
// reflex) are surveyed once per grid by TGridCells. The raster depends on
// the grid, the transform and the size only: a new timestep can reuse it.

#include <cstdint>
#include <vector>

#include "dataset/cells.h"
#include "geometry/matrix.h"

// A pixel in no cell.
inline constexpr int32_t kNoCellPixel = -1;

struct TCellRaster {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t DimX = 0;  // grid points along i, to split a base point index
    // Per pixel, row after row: i + j * DimX of the base grid point (i, j)
    // of the cell under the pixel, or kNoCellPixel.
    std::vector<int32_t> BasePoints;
    // Per pixel when asked for, else empty: the cell coordinates of the
    // pixel's grid position in its cell ((0, 0) for a pixel in no cell).
    std::vector<TVector2> Local;

    int32_t BasePoint(int32_t column, int32_t row) const {
        return BasePoints[static_cast<std::size_t>(row) * static_cast<std::size_t>(Width) +
                          static_cast<std::size_t>(column)];
    }
    // (i, j) of a base point index other than kNoCellPixel.
    TPoint CellOf(int32_t basePoint) const { return {basePoint % DimX, basePoint / DimX}; }
};

// Fills raster for a width x height frame. GridToFrame maps grid
// coordinates to frame pixels; any affine map will do (a negative scale
// flips an axis). WithLocal asks for the cell coordinates as well. The
// raster's storage is reused from frame to frame. A transform that is not
// finite or not invertible leaves every pixel in no cell.
void RasteriseCells(const TGridCells& cells, const TMatrix3& GridToFrame, int32_t width,
                    int32_t height, bool WithLocal, TCellRaster& raster);
