#pragma once
// Grids for the tests of the cells of curvilinear grids: analytic fields of
// tools/fields.h by kind and size, and grids given point by point.

#include <memory>
#include <utility>
#include <vector>

#include "dataset/vis.h"
#include "tools/fields.h"

// One timestep of the given kind with two additional fields; rotated by
// rotateDegrees, its grid lines gently bent where the kind allows it unless
// bent is false.
inline TFieldOptions CellFieldOptions(TFieldKind kind, int32_t dimX, int32_t dimY, float rotateDegrees = 0.0f,
                                      bool bent = true) {
    TFieldOptions options;
    options.Kind = kind;
    options.DimX = dimX;
    options.DimY = dimY;
    options.Timesteps = 1;
    options.AdditionalFields = 2;
    options.RotateDegrees = rotateDegrees;
    options.Curvilinear = bent;
    return options;
}

inline TGridData CellFieldGrid(TFieldKind kind, int32_t dimX, int32_t dimY, float rotateDegrees = 0.0f,
                               bool bent = true) {
    return LoadField(CellFieldOptions(kind, dimX, dimY, rotateDegrees, bent), 0).Grid;
}

// A dimX x dimY grid of the given points, i running fastest.
inline TGridData MakeGrid(int32_t dimX, int32_t dimY, std::vector<TVector3> points) {
    TGridData grid;
    static_cast<TGridHeader&>(grid) = TGridHeader{dimX, dimY, 1, 1, 1, 1.0f};
    grid.Points = std::make_shared<const std::vector<TVector3>>(std::move(points));
    return grid;
}
