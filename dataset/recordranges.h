#pragma once
// The ranges of a timestep's record components, measured in one pass over
// its records when the timestep is loaded, so that showing it (the colour
// scale, the variable arrow length, the background's range) scans nothing.
// The ranges of the components start from 0 (Min <= 0 <= Max), as every
// range the system shows; the extents over records with a velocity do not.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "dataset/vis.h"

struct TRecordRanges {
    int32_t Stride = 0;  // values per record the ranges were measured with
    // Per record component, over its finite values.
    std::vector<float> Min;
    std::vector<float> Max;
    // Per record component, the smallest and largest of its finite values in
    // records that have a velocity (HasVelocity), not widened to hold 0:
    // infinity and -infinity when there is none.
    std::vector<float> LowestWithVelocity;
    std::vector<float> HighestWithVelocity;
    // The smallest and largest u * u + v * v (in double) of a record with a
    // velocity; infinity and 0 when there is none.
    double MinSquaredSpeed = std::numeric_limits<double>::infinity();
    double MaxSquaredSpeed = 0;
};

// The ranges of records records of stride values each (stride >= 1).
TRecordRanges MeasureRecords(const float* values, std::size_t records, int32_t stride);

// data with its ranges measured for records of stride values attached:
// every copy of the result shares them.
TDataSet WithRanges(TDataSet data, int32_t stride);

// The ranges data carries for stride, or, when it carries none for that
// stride, the ranges measured now.
std::shared_ptr<const TRecordRanges> RangesOf(const TDataSet& data, int32_t stride);
