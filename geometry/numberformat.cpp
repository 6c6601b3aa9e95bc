// The number formatters of the system's messages and files.

#include "geometry/numberformat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Room for the longest text of any formatter here: a fixed double of the
// largest magnitude with its decimals.
constexpr std::size_t kTextRoom = 400;
constexpr int kReadoutSignificantDigits = 5;
constexpr int kReadoutDecimals = 2;

template <class... TArgs>
std::string CharsText(TArgs... args) {
    std::array<char, kTextRoom> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), args...);
    return std::string(text.data(), result.ptr);
}

}  // namespace

std::string ShortestText(float value) { return CharsText(value); }

std::string ShortestText(double value) { return CharsText(value); }

std::string FixedText(float value, int decimals) {
    if (decimals < 0) return CharsText(value, std::chars_format::fixed);
    return CharsText(value, std::chars_format::fixed, decimals);
}

std::string SignificantText(double value, int digits) {
    std::array<char, kTextRoom> text{};
    std::snprintf(text.data(), text.size(), "%.*g", digits, value);
    return text.data();
}

std::string CountText(double count, int beyondDigits) {
    std::array<char, kTextRoom> text{};
    if (count < kLargestCountInFull)
        std::snprintf(text.data(), text.size(), "%.0f", count);
    else
        std::snprintf(text.data(), text.size(), "%.*g", beyondDigits, count);
    return text.data();
}

namespace {

std::string WithDecimalPoint(std::string text, std::string_view decimalPoint) {
    const std::size_t point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, decimalPoint);
    return text;
}

}  // namespace

std::string ReadoutText(float value, std::string_view decimalPoint) {
    const double number = static_cast<double>(value) + 0.0;  // no "-0.00"
    if (std::isnan(number)) return "nan";
    if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
    std::array<char, kTextRoom> digits{};
    std::snprintf(digits.data(), digits.size(), "%.*e", kReadoutSignificantDigits - 1, number);
    const char* exponent = std::strchr(digits.data(), 'e');
    std::array<char, kTextRoom> text{};
    if (exponent != nullptr && std::atoi(exponent + 1) >= kReadoutSignificantDigits)
        std::snprintf(text.data(), text.size(), "%.*E", kReadoutSignificantDigits - 1, number);
    else
        std::snprintf(text.data(), text.size(), "%.*f", kReadoutDecimals, std::strtod(digits.data(), nullptr) + 0.0);
    return WithDecimalPoint(text.data(), decimalPoint);
}
