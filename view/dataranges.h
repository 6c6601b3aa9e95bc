#pragma once
// The ranges of a timestep's values that a view measures its colours and
// arrows against, kept from timestep to timestep.

#include <cstdint>

#include "dataset/vis.h"

// Record components whose ranges are kept.
inline constexpr int32_t kRangeComponents = 10;

// The ranges of a timestep's values that the colour scale and the variable
// arrow length are measured against. Values that are no finite number mark
// grid points without data and are left out; the largest velocity is taken
// over the points whose two velocity components are both finite.
struct TDataRanges {
    float FMaxValue[kRangeComponents] = {};  // per record component, never below 0
    float FMinValue[kRangeComponents] = {};  // per record component, never above 0
    float FMaxMagnitude = 0;                 // over every timestep given so far

    // Takes data's ranges; FMaxMagnitude only ever grows.
    void Update(const TGridData& grid, const TDataSet& data);
};
