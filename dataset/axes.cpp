/*
 * Reads the first row's x and first column's y into short arrays with their mean densities, either
 * after checking the grid or on the caller's word.
 */
#include "dataset/axes.h"

#include <cstddef>

#include "dataset/cells.h"

std::shared_ptr<const TGridAxes> AxesOfAxisAlignedGrid(const TGridData& grid) {
    auto axes = std::make_shared<TGridAxes>();
    // IsAxisAlignedRectilinear accepts a grid without points, so GridAxesOf returns empty axes
    // here, not null.
    if (grid.DimX <= 0 || grid.DimY <= 0) return axes;
    const auto dimX = static_cast<std::size_t>(grid.DimX);
    const auto dimY = static_cast<std::size_t>(grid.DimY);
    const TVector3* points = grid.PointData();
    axes->X.resize(dimX);
    axes->Y.resize(dimY);
    for (std::size_t i = 0; i < dimX; ++i) axes->X[i] = points[i].x;
    for (std::size_t j = 0; j < dimY; ++j) axes->Y[j] = points[j * dimX].y;
    // Intervals over extent: 5 columns from x = 0 to 2 give 4 / 2 = 2; a single column gives 0,
    // avoiding division by zero.
    const auto perUnit = [](const std::vector<float>& axis) {
        const double extent = static_cast<double>(axis.back()) - axis.front();
        return axis.size() > 1 && extent > 0 ? static_cast<double>(axis.size() - 1) / extent : 0.0;
    };
    axes->ColumnsPerUnit = perUnit(axes->X);
    axes->RowsPerUnit = perUnit(axes->Y);
    return axes;
}

std::shared_ptr<const TGridAxes> GridAxesOf(const TGridData& grid) {
    if (!IsAxisAlignedRectilinear(grid)) return nullptr;
    return AxesOfAxisAlignedGrid(grid);
}
