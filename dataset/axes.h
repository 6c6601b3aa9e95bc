#pragma once
// The two axes of an axis-aligned rectilinear grid: x of every column and y
// of every row. On such a grid x(i, j) = x(i, 0) and y(i, j) = y(0, j), so
// walks and interpolations that read the coordinates of grid points can read
// two short arrays instead of the point array, whose rows lie a whole row of
// points apart. On a large grid that is the difference between a cache line
// per grid point crossed and a handful of lines for the whole walk.
//
// Built once per grid from a grid that IsAxisAlignedRectilinear accepts.

#include <memory>
#include <vector>

#include "dataset/vis.h"

struct TGridAxes {
    std::vector<float> X;  // x of column i, DimX values
    std::vector<float> Y;  // y of row j, DimY values
    // The mean number of columns (rows) per unit of x (y), to guess which
    // cell a position lies in without searching: exact on a uniform grid,
    // near enough on most others.
    double ColumnsPerUnit = 0;
    double RowsPerUnit = 0;
};

// The axes of grid, or null when the grid is not axis-aligned rectilinear.
std::shared_ptr<const TGridAxes> GridAxesOf(const TGridData& grid);
// The axes of a grid already known to be axis-aligned rectilinear.
std::shared_ptr<const TGridAxes> AxesOfAxisAlignedGrid(const TGridData& grid);
