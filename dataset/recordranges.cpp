#include "dataset/recordranges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// A value that is no finite number takes no part in a range; as every range
// holds 0, such a value counts as 0 instead, which leaves the range as it is
// and keeps the loops free of branches.
inline float FiniteOrZero(float value) {
    return std::fabs(value) <= std::numeric_limits<float>::max() ? value : 0.0f;
}

inline void Widen(float value, float& min, float& max) {
    max = value > max ? value : max;
    min = value < min ? value : min;
}

// The largest squared speed of record, 0 without a velocity.
inline double SquaredSpeed(const float* record, bool velocity) {
    const double u = record[0];
    const double v = record[1];
    return velocity ? u * u + v * v : 0.0;
}

// The ranges of one record folded into the accumulators; Accumulators is a
// std::array of a fixed stride or a std::vector.
template <class Accumulators>
void MeasureRecord(const float* record, std::size_t stride, bool velocity, Accumulators& min,
                   Accumulators& max, Accumulators& minWithVelocity,
                   Accumulators& maxWithVelocity) {
    for (std::size_t c = 0; c < stride; ++c) {
        const float value = FiniteOrZero(record[c]);
        Widen(value, min[c], max[c]);
        Widen(velocity ? value : 0.0f, minWithVelocity[c], maxWithVelocity[c]);
    }
}

template <class Accumulators>
void MeasureAll(const float* values, std::size_t records, std::size_t stride, Accumulators& min,
                Accumulators& max, Accumulators& minWithVelocity, Accumulators& maxWithVelocity,
                double& maxSquaredSpeed) {
    for (std::size_t r = 0; r < records; ++r) {
        const float* record = values + r * stride;
        const bool velocity = stride >= 2 && HasVelocity(record);
        const double squared = stride >= 2 ? SquaredSpeed(record, velocity) : 0.0;
        maxSquaredSpeed = squared > maxSquaredSpeed ? squared : maxSquaredSpeed;
        MeasureRecord(record, stride, velocity, min, max, minWithVelocity, maxWithVelocity);
    }
}

// With the stride known to the compiler the component loop unrolls and the
// accumulators stay in registers.
template <std::size_t Stride>
void MeasureFixed(const float* values, std::size_t records, TRecordRanges& ranges) {
    std::array<float, Stride> min{}, max{}, minWithVelocity{}, maxWithVelocity{};
    MeasureAll(values, records, Stride, min, max, minWithVelocity, maxWithVelocity,
               ranges.MaxSquaredSpeed);
    ranges.Min.assign(min.begin(), min.end());
    ranges.Max.assign(max.begin(), max.end());
    ranges.MinWithVelocity.assign(minWithVelocity.begin(), minWithVelocity.end());
    ranges.MaxWithVelocity.assign(maxWithVelocity.begin(), maxWithVelocity.end());
}

void MeasureAnyStride(const float* values, std::size_t records, TRecordRanges& ranges) {
    const std::size_t stride = static_cast<std::size_t>(ranges.Stride);
    ranges.Min.assign(stride, 0.0f);
    ranges.Max.assign(stride, 0.0f);
    ranges.MinWithVelocity.assign(stride, 0.0f);
    ranges.MaxWithVelocity.assign(stride, 0.0f);
    MeasureAll(values, records, stride, ranges.Min, ranges.Max, ranges.MinWithVelocity,
               ranges.MaxWithVelocity, ranges.MaxSquaredSpeed);
}

// The common record sizes: the velocity with up to five additional fields.
template <std::size_t... Strides>
bool MeasureCommonStride(const float* values, std::size_t records, TRecordRanges& ranges,
                         std::index_sequence<Strides...>) {
    const std::size_t stride = static_cast<std::size_t>(ranges.Stride);
    return ((stride == Strides + 3 ? (MeasureFixed<Strides + 3>(values, records, ranges), true)
                                   : false) ||
            ...);
}

}  // namespace

TRecordRanges MeasureRecords(const float* values, std::size_t records, int32_t stride) {
    TRecordRanges ranges;
    ranges.Stride = stride;
    if (!MeasureCommonStride(values, records, ranges, std::make_index_sequence<6>{}))
        MeasureAnyStride(values, records, ranges);
    return ranges;
}

TDataSet WithRanges(TDataSet data, int32_t stride) {
    std::shared_ptr<const TRecordRanges> ranges = RangesOf(data, stride);
    return TDataSet(data.SharedValues(), data.Length(), std::move(ranges));
}

std::shared_ptr<const TRecordRanges> RangesOf(const TDataSet& data, int32_t stride) {
    if (data.Ranges() && data.Ranges()->Stride == stride) return data.Ranges();
    const std::size_t records =
        stride > 0 ? data.Length() / static_cast<std::size_t>(stride) : 0;
    return std::make_shared<const TRecordRanges>(
        MeasureRecords(data.Values(), records, std::max(stride, 0)));
}
