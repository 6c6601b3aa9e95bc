#pragma once
// The bent double gyre at 4096 x 2048 grid points, one timestep: the large
// curvilinear grid the benchmarks of surveying cells and of first frames
// share. Generated once per program.

#include "tools/fields.h"

inline const TFieldData& LargeBentGyre() {
    static const TFieldData field = [] {
        TFieldOptions options;
        options.DimX = 4096;
        options.DimY = 2048;
        options.Timesteps = 1;
        return LoadField(options, 0);
    }();
    return field;
}
