#include "view/backgroundfield.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

#include "dataset/recordranges.h"
#include "geometry/error.h"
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

// Speed reads components 0 and 1. Field 2 sits at index 4 and so needs 5 values.
std::size_t ValuesNeededFor(int32_t field) {
    return field == kSpeedField ? 2u : static_cast<std::size_t>(field) + 3u;
}

float BackgroundValue(const float* record, int32_t field) {
    if (field == kSpeedField)
        return static_cast<float>(VecLength(Vector2(record[0], record[1])));
    return record[static_cast<std::size_t>(field) + 2u];
}

namespace {

// The extent by looking at every record: only needed for the speed when
// the largest speed does not fit a float, and the records whose speed is
// that large are left out.
TValueRange ScannedExtent(const TDataSet& data, int32_t stride, int32_t field) {
    const std::size_t records = data.Length() / static_cast<std::size_t>(stride);
    const float* values = data.Values();
    std::optional<TValueRange> extent;
    for (std::size_t r = 0; r < records; ++r) {
        const float* record = values + r * static_cast<std::size_t>(stride);
        // A point without data (see HasVelocity) or without this value
        // changes nothing, whatever its other values hold.
        if (!HasVelocity(record)) continue;
        const float v = BackgroundValue(record, field);
        if (!std::isfinite(v)) continue;
        extent = extent ? Widest(*extent, {v, v}) : TValueRange{v, v};
    }
    return extent.value_or(TValueRange{});
}

}  // namespace

TValueRange FieldExtent(const TGridData& grid, const TDataSet& data, int32_t field) {
    const int32_t stride = RecordStride(grid);
    if (!HasBackgroundField(grid, field) || stride < 2 || data.Empty()) return {};
    const std::size_t needed = ValuesNeededFor(field);
    if (needed > static_cast<std::size_t>(stride)) return {};
    // The ranges measured when the timestep was loaded, over the records
    // that have a velocity.
    const std::shared_ptr<const TRecordRanges> ranges = RangesOf(data, stride);
    if (field != kSpeedField) {
        const float lowest = ranges->LowestWithVelocity[needed - 1], highest = ranges->HighestWithVelocity[needed - 1];
        return lowest <= highest ? TValueRange{lowest, highest} : TValueRange{};
    }
    if (!(ranges->MinSquaredSpeed <= ranges->MaxSquaredSpeed)) return {};
    // The root is monotonic: the extreme speeds are the roots of the extreme squares.
    const float fastest = static_cast<float>(std::sqrt(ranges->MaxSquaredSpeed));
    if (!std::isfinite(fastest)) return ScannedExtent(data, stride, field);
    return {static_cast<float>(std::sqrt(ranges->MinSquaredSpeed)), fastest};
}

TValueRange BackgroundRange(const TGridData& grid, const TDataSet& data, int32_t field) {
    return Widest(FieldExtent(grid, data, field), {});
}

TValueRange Widest(TValueRange a, TValueRange b) {
    return {std::min(a.Min, b.Min), std::max(a.Max, b.Max)};
}

TValueRange HoldRange(const std::optional<TValueRange>& held, TValueRange current) {
    return held ? Widest(*held, current) : current;
}

namespace {

// text as a finite float, the whole of it but blanks around it.
std::optional<float> FloatFromText(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const char* start = text.c_str() + first;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (end == start || text.find_first_not_of(' ', static_cast<std::size_t>(end - text.c_str())) != std::string::npos)
        return std::nullopt;
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(value);
}

}  // namespace

std::string RangeRefusal(const std::string& text) {
    return "A range needs MIN,MAX, two numbers with MIN below MAX, not \"" + text + "\"";
}

TValueRange RangeFromText(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma != std::string::npos && text.find(',', comma + 1) == std::string::npos) {
        const std::optional<float> low = FloatFromText(text.substr(0, comma));
        const std::optional<float> high = FloatFromText(text.substr(comma + 1));
        if (low && high && *low < *high) return {*low, *high};
    }
    throw EQuorvelError(RangeRefusal(text));
}

std::string ScaleNumberText(float value) {
    const double number = static_cast<double>(value) + 0.0;  // no "-0"
    const double magnitude = std::fabs(number);
    char digits[48];
    // Without this return, zero would fail the range test below and be written as "0.00e+00".
    if (magnitude == 0.0) return "0";
    if (magnitude >= kSmallestPlain && magnitude < kLargestPlain) {
        // The power of ten of the first digit sets the decimals: 14.4 gives leading 1 and one
        // decimal, 0.05 gives -2 and four decimals ("0.0500"), 12345 gives 4 and none, so all its
        // digits stay.
        const int leading = static_cast<int>(std::floor(std::log10(magnitude)));
        const int decimals = std::max(0, kScaleDigits - 1 - leading);
        std::snprintf(digits, sizeof digits, "%.*f", decimals, magnitude);
    } else {
        std::snprintf(digits, sizeof digits, "%.*e", kScaleDigits - 1, magnitude);
    }
    // The digits come from the magnitude, so the sign is added here; a plain hyphen can appear
    // only in an exponent.
    return (number < 0.0 ? std::string(kMinusSign) : std::string()) + digits;
}

std::string BackgroundFieldName(int32_t field) {
    if (field == kSpeedField) return "Speed |v|";
    return "Field " + std::to_string(field);
}

namespace {

// The superscript of a digit or a minus sign.
std::string Superscript(char c) {
    static const char* const kDigits[] = {"\u2070", "\u00B9", "\u00B2", "\u00B3", "\u2074",
                                          "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
    if (c == '-') return "\u207B";
    return kDigits[c - '0'];
}

bool IsCelsius(const std::string& token) {
    static const char* const kNames[] = {"degC", "deg_C", "degree_C", "degrees_C", "degree_Celsius",
                                         "degrees_Celsius", "celsius", "Celsius", "C"};
    for (const char* name : kNames)
        if (token == name) return true;
    return false;
}

// One unit of a product: letters and an exponent ("s-1", "m2").
std::string ReadableToken(const std::string& token) {
    if (IsCelsius(token)) return "\u00B0C";
    std::size_t end = token.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(token[end - 1]))) --end;
    if (end < token.size() && end > 0 && token[end - 1] == '-') --end;
    if (end == 0 || end == token.size() || !std::isalpha(static_cast<unsigned char>(token[end - 1])))
        return token;
    std::string text = token.substr(0, end);
    for (std::size_t k = end; k < token.size(); ++k) text += Superscript(token[k]);
    return text;
}

}  // namespace

std::string ReadableUnits(const std::string& units) {
    std::string text;
    std::size_t start = 0;
    while (start < units.size()) {
        const std::size_t blank = units.find(' ', start);
        const std::size_t end = blank == std::string::npos ? units.size() : blank;
        if (end > start) {
            if (!text.empty()) text += ' ';
            text += ReadableToken(units.substr(start, end - start));
        }
        start = end + 1;
    }
    return text;
}

std::string BackgroundTitle(int32_t field, const TFieldLabels& labels) {
    const auto withUnits = [](std::string name, const std::string& units) {
        const std::string readable = ReadableUnits(units);
        return readable.empty() ? name : name + " (" + readable + ")";
    };
    std::string title;
    if (field == kSpeedField) {
        if (!labels.VelocityUnits.empty()) title = withUnits("Speed", labels.VelocityUnits);
    } else if (field >= kFirstField && static_cast<std::size_t>(field) <= labels.Fields.size()) {
        const TFieldLabel& label = labels.Fields[static_cast<std::size_t>(field - kFirstField)];
        title = withUnits(label.Name.empty() ? BackgroundFieldName(field) : label.Name, label.Units);
    }
    return title == BackgroundFieldName(field) ? std::string() : title;
}
