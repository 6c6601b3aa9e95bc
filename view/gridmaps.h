#pragma once
// The column map and row map of grid indices: for every pixel column the grid
// index i, for every pixel row the grid index j of the cell it lies in. An
// entry is -1 on or before the first grid line, c in 0 ... Dim - 2 inside
// cell c (after line c, up to and including line c + 1), and Dim beyond the
// last line. The lines are read from the first row and the first column of
// the grid only, so the maps treat x as depending on i and y on j alone.

#include <cstdint>
#include <vector>

#include "dataset/vis.h"
#include "geometry/matrix.h"

// Fills Columns and Rows, whose lengths are the width and height of the
// pixel raster that Inverse carries to grid coordinates.
void MapScreenToGrid(const TGridData& Grid, const TMatrix3& Inverse, std::vector<int32_t>& Columns,
                     std::vector<int32_t>& Rows);
