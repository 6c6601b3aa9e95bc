// The number formatters of the system's messages and files.

#include "geometry/numberformat.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace {

// Room for the longest text of any formatter here: a fixed double of the
// largest magnitude with its decimals.
constexpr std::size_t kTextRoom = 400;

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
