#include "view/backgroundfield.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dataset/recordranges.h"
#include "geometry/floatops.h"
#include "geometry/matrix.h"

namespace {

constexpr int kScaleDigits = 3;
constexpr double kSmallestPlain = 1e-3;
constexpr double kLargestPlain = 1e5;
constexpr const char* kMinusSign = "\u2212";

}  // namespace

bool HasBackgroundField(const TGridData& grid, int32_t field) {
    return field == kSpeedField || (field >= kFirstField && field <= grid.AdditionalFields);
}

std::size_t ValuesNeededFor(int32_t field) {
    return field == kSpeedField ? 2u : static_cast<std::size_t>(field) + 3u;
}

float BackgroundValue(const float* record, int32_t field) {
    if (field == kSpeedField)
        return static_cast<float>(VecLength(Vector2(record[0], record[1])));
    return record[static_cast<std::size_t>(field) + 2u];
}

namespace {

// The speed range by looking at every record: only needed when the largest
// speed does not fit a float, and the records whose speed is that large are
// left out.
TValueRange ScannedSpeedRange(const TDataSet& data, int32_t stride) {
    TValueRange range;
    const std::size_t records = data.Length() / static_cast<std::size_t>(stride);
    for (std::size_t r = 0; r < records; ++r) {
        const float* record = data.Values() + r * static_cast<std::size_t>(stride);
        if (!HasVelocity(record)) continue;
        const float v = BackgroundValue(record, kSpeedField);
        if (std::isfinite(v) && v > range.Max) range.Max = v;
    }
    return range;
}

}  // namespace

TValueRange BackgroundRange(const TGridData& grid, const TDataSet& data, int32_t field) {
    const int32_t stride = RecordStride(grid);
    if (!HasBackgroundField(grid, field) || stride < 2 || data.Empty()) return {};
    const std::size_t needed = ValuesNeededFor(field);
    if (needed > static_cast<std::size_t>(stride)) return {};
    // A point without data (see HasVelocity) or without this value changes
    // nothing, whatever its other values hold: the ranges with a velocity.
    const std::shared_ptr<const TRecordRanges> ranges = RangesOf(data, stride);
    if (field != kSpeedField) {
        const std::size_t component = needed - 1;
        return {ranges->MinWithVelocity[component], ranges->MaxWithVelocity[component]};
    }
    // A speed is never below 0, and the largest one is the root of the largest square.
    const float fastest = static_cast<float>(std::sqrt(ranges->MaxSquaredSpeed));
    if (!std::isfinite(fastest)) return ScannedSpeedRange(data, stride);
    return {0.0f, fastest};
}

TValueRange Widest(TValueRange a, TValueRange b) {
    return {std::min(a.Min, b.Min), std::max(a.Max, b.Max)};
}

TValueRange HoldRange(const std::optional<TValueRange>& held, TValueRange current) {
    return held ? Widest(*held, current) : current;
}

std::string ScaleNumberText(float value) {
    const double number = static_cast<double>(value) + 0.0;  // no "-0"
    const double magnitude = std::fabs(number);
    char digits[48];
    if (magnitude == 0.0) return "0";
    if (magnitude >= kSmallestPlain && magnitude < kLargestPlain) {
        const int leading = static_cast<int>(std::floor(std::log10(magnitude)));
        const int decimals = std::max(0, kScaleDigits - 1 - leading);
        std::snprintf(digits, sizeof digits, "%.*f", decimals, magnitude);
    } else {
        std::snprintf(digits, sizeof digits, "%.*e", kScaleDigits - 1, magnitude);
    }
    return (number < 0.0 ? std::string(kMinusSign) : std::string()) + digits;
}

std::string BackgroundFieldName(int32_t field) {
    if (field == kSpeedField) return "Speed |v|";
    return "Field " + std::to_string(field);
}
