#include "view/backgroundfield.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

int32_t DefaultBackgroundField(const TGridData& grid) {
    return grid.AdditionalFields >= kFirstField ? kFirstField : kSpeedField;
}

std::size_t ValuesNeededFor(int32_t field) {
    return field == kSpeedField ? 2u : static_cast<std::size_t>(field) + 3u;
}

float BackgroundValue(const float* record, int32_t field) {
    if (field == kSpeedField)
        return static_cast<float>(VecLength(Vector2(record[0], record[1])));
    return record[static_cast<std::size_t>(field) + 2u];
}

TValueRange BackgroundRange(const TGridData& grid, const TDataSet& data, int32_t field) {
    TValueRange range;
    const int32_t stride = RecordStride(grid);
    if (!HasBackgroundField(grid, field) || stride < 2 || data.Empty()) return range;
    const std::size_t needed = ValuesNeededFor(field);
    if (needed > static_cast<std::size_t>(stride)) return range;
    const std::size_t records = data.Length() / static_cast<std::size_t>(stride);
    const float* values = data.Values();
    for (std::size_t r = 0; r < records; ++r) {
        const float* record = values + r * static_cast<std::size_t>(stride);
        // A point without data (see HasVelocity) or without this value
        // changes nothing, whatever its other values hold.
        if (!HasVelocity(record)) continue;
        const float v = BackgroundValue(record, field);
        if (!std::isfinite(v)) continue;
        if (v > range.Max) range.Max = v;
        if (v < range.Min) range.Min = v;
    }
    return range;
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
