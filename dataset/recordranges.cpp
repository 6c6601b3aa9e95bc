#include "dataset/recordranges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// A value that is no finite number takes no part in a range. As every range
// from 0 holds 0, such a value counts as 0 there, and as an infinity that
// changes nothing in an extent: the loops stay free of branches.
inline bool IsFiniteValue(float value) {
    return std::fabs(value) <= std::numeric_limits<float>::max();
}

inline void Widen(float value, float& min, float& max) {
    max = value > max ? value : max;
    min = value < min ? value : min;
}

// Per component: the ranges from 0 over every record, the extents over the
// records with a velocity; a std::array of a fixed stride or a std::vector each.
template <class Accumulators>
struct TAccumulators {
    Accumulators Min, Max, Lowest, Highest;
    double MinSquaredSpeed = std::numeric_limits<double>::infinity();
    double MaxSquaredSpeed = 0;
};

// The ranges of one record folded into the accumulators. Where the record
// has no velocity, or a value is no finite number, the extents are widened
// by infinities that leave them as they are.
template <class Accumulators>
void MeasureRecord(const float* record, std::size_t stride, TAccumulators<Accumulators>& into) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const bool velocity = stride >= 2 && HasVelocity(record);
    if (stride >= 2) {
        const double u = record[0], v = record[1];
        const double squared = u * u + v * v;
        const double forMin = velocity ? squared : std::numeric_limits<double>::infinity();
        const double forMax = velocity ? squared : 0.0;
        into.MinSquaredSpeed = forMin < into.MinSquaredSpeed ? forMin : into.MinSquaredSpeed;
        into.MaxSquaredSpeed = forMax > into.MaxSquaredSpeed ? forMax : into.MaxSquaredSpeed;
    }
    for (std::size_t c = 0; c < stride; ++c) {
        const float value = record[c];
        const bool counts = IsFiniteValue(value);
        Widen(counts ? value : 0.0f, into.Min[c], into.Max[c]);
        const bool inExtent = counts && velocity;
        const float forLowest = inExtent ? value : kInfinity, forHighest = inExtent ? value : -kInfinity;
        into.Lowest[c] = forLowest < into.Lowest[c] ? forLowest : into.Lowest[c];
        into.Highest[c] = forHighest > into.Highest[c] ? forHighest : into.Highest[c];
    }
}

template <class Accumulators>
void MeasureAll(const float* values, std::size_t records, std::size_t stride, TAccumulators<Accumulators>& into,
                TRecordRanges& ranges) {
    for (std::size_t r = 0; r < records; ++r) MeasureRecord(values + r * stride, stride, into);
    ranges.Min.assign(into.Min.begin(), into.Min.end());
    ranges.Max.assign(into.Max.begin(), into.Max.end());
    ranges.LowestWithVelocity.assign(into.Lowest.begin(), into.Lowest.end());
    ranges.HighestWithVelocity.assign(into.Highest.begin(), into.Highest.end());
    ranges.MinSquaredSpeed = into.MinSquaredSpeed;
    ranges.MaxSquaredSpeed = into.MaxSquaredSpeed;
}

template <class Accumulators>
void StartAccumulators(TAccumulators<Accumulators>& into) {
    std::fill(into.Min.begin(), into.Min.end(), 0.0f);
    std::fill(into.Max.begin(), into.Max.end(), 0.0f);
    std::fill(into.Lowest.begin(), into.Lowest.end(), std::numeric_limits<float>::infinity());
    std::fill(into.Highest.begin(), into.Highest.end(), -std::numeric_limits<float>::infinity());
}

// With the stride known to the compiler the component loop unrolls and the
// accumulators stay in registers.
template <std::size_t Stride>
void MeasureFixed(const float* values, std::size_t records, TRecordRanges& ranges) {
    TAccumulators<std::array<float, Stride>> into;
    StartAccumulators(into);
    MeasureAll(values, records, Stride, into, ranges);
}

void MeasureAnyStride(const float* values, std::size_t records, TRecordRanges& ranges) {
    const std::size_t stride = static_cast<std::size_t>(ranges.Stride);
    TAccumulators<std::vector<float>> into;
    for (std::vector<float>* accumulator : {&into.Min, &into.Max, &into.Lowest, &into.Highest})
        accumulator->resize(stride);
    StartAccumulators(into);
    MeasureAll(values, records, stride, into, ranges);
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
