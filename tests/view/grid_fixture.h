#pragma once
// Hand-made grids of the view tests.

#include <cstdint>
#include <memory>
#include <vector>

#include "dataset/vis.h"

namespace view_test {

// A one-layer grid with x = x0 + i * dx and y = y0 + j * dy and one additional field.
inline TGridData RectilinearGrid(int32_t dimX, int32_t dimY, float x0, float dx, float y0, float dy) {
    TGridData grid;
    grid.DimX = dimX;
    grid.DimY = dimY;
    grid.DimZ = 1;
    grid.AdditionalFields = 1;
    auto points = std::make_shared<std::vector<TVector3>>();
    for (int32_t j = 0; j < dimY; ++j)
        for (int32_t i = 0; i < dimX; ++i) points->push_back(Vector3(x0 + i * dx, y0 + j * dy, 0.0f));
    grid.Points = points;
    return grid;
}

}  // namespace view_test
