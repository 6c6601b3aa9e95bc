#pragma once
// Hand-made grids and timesteps of the view and window tests.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dataset/vis.h"

namespace view_test {

// A grid with x = x0 + i * dx and y = y0 + j * dy; one layer.
inline TGridData RectilinearGrid(int32_t dimX, int32_t dimY, float x0, float dx, float y0,
                                 float dy, int32_t additionalFields = 1) {
    TGridData grid;
    grid.DimX = dimX;
    grid.DimY = dimY;
    grid.DimZ = 1;
    grid.AdditionalFields = additionalFields;
    grid.Timesteps = 1;
    auto points = std::make_shared<std::vector<TVector3>>();
    for (int32_t j = 0; j < dimY; ++j)
        for (int32_t i = 0; i < dimX; ++i)
            points->push_back(Vector3(x0 + i * dx, y0 + j * dy, 0.0f));
    grid.Points = points;
    return grid;
}

// A grid from explicit points, i running fastest.
inline TGridData PointGrid(int32_t dimX, int32_t dimY, std::vector<TVector3> points,
                           int32_t additionalFields = 1) {
    TGridData grid;
    grid.DimX = dimX;
    grid.DimY = dimY;
    grid.DimZ = 1;
    grid.AdditionalFields = additionalFields;
    grid.Points = std::make_shared<std::vector<TVector3>>(std::move(points));
    return grid;
}

// One timestep whose record of grid point (i, j) is record(i, j), padded or
// cut to the grid's stride.
inline TDataSet MakeData(const TGridData& grid,
                         const std::function<std::vector<float>(int32_t, int32_t)>& record) {
    const int32_t stride = RecordStride(grid);
    const std::size_t length = static_cast<std::size_t>(grid.DimX) * grid.DimY * grid.DimZ * stride;
    std::shared_ptr<float[]> values(new float[length]());
    for (int32_t k = 0; k < grid.DimZ; ++k)
        for (int32_t j = 0; j < grid.DimY; ++j)
            for (int32_t i = 0; i < grid.DimX; ++i) {
                const std::vector<float> r = record(i, j);
                const std::size_t base =
                    ((static_cast<std::size_t>(k) * grid.DimY + j) * grid.DimX + i) * stride;
                for (int32_t c = 0; c < stride && c < static_cast<int32_t>(r.size()); ++c)
                    values[base + c] = r[static_cast<std::size_t>(c)];
            }
    return TDataSet(std::move(values), length);
}

}  // namespace view_test
