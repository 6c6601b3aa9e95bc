#include "view/dataranges.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "dataset/recordranges.h"
#include "geometry/floatops.h"

void TDataRanges::Update(const TGridData& grid, const TDataSet& data) {
    const int32_t stride = RecordStride(grid);
    if (stride < 2 || data.Empty()) {
        std::fill(std::begin(FMaxValue), std::end(FMaxValue), 0.0f);
        std::fill(std::begin(FMinValue), std::end(FMinValue), 0.0f);
        return;
    }
    const std::shared_ptr<const TRecordRanges> ranges = RangesOf(data, stride);
    // The largest speed is the root of the largest square: the root is
    // monotonic, and its rounding to float overflows exactly when that of
    // some record's speed would. Measured first, so that its error changes nothing.
    const float magnitude = StoreFloat(std::sqrt(ranges->MaxSquaredSpeed),
                                       "while measuring the largest velocity");
    std::fill(std::begin(FMaxValue), std::end(FMaxValue), 0.0f);
    std::fill(std::begin(FMinValue), std::end(FMinValue), 0.0f);
    const int32_t components = std::min(kRangeComponents, stride);
    std::copy_n(ranges->Max.begin(), components, std::begin(FMaxValue));
    std::copy_n(ranges->Min.begin(), components, std::begin(FMinValue));
    if (magnitude > FMaxMagnitude) FMaxMagnitude = magnitude;
}
