// CF time units and values from outside input: the calendar name up to the
// first newline, the units text up to the second, then the bytes of the
// value. Whatever parses must give dates whose fields lie in range and that
// read back from their own ISO 8601 text.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "dataset/cftime.h"
#include "geometry/error.h"

namespace {

bool InRange(const TCFDate& date) {
    return date.Month >= 1 && date.Month <= 12 && date.Day >= 1 && date.Day <= 31 && date.Hour >= 0 &&
           date.Hour < 24 && date.Minute >= 0 && date.Minute < 60 && date.Second >= 0 && date.Second < 60 &&
           date.Millisecond >= 0 && date.Millisecond < 1000;
}

// Years beyond this are refused as reference dates, so their text cannot
// be read back.
constexpr int64_t kReadableYear = 100000000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\n');
    const std::size_t second = first == std::string::npos ? std::string::npos : input.find('\n', first + 1);
    if (second == std::string::npos) return 0;
    const std::string calendar = input.substr(0, first);
    const std::string units = input.substr(first + 1, second - first - 1);
    double value = 0.0;
    std::memcpy(&value, input.data() + second + 1, std::min(sizeof value, size - second - 1));
    try {
        const TTimeUnits parsed = ParseTimeUnits(units, calendar);
        if (!InRange(parsed.Reference)) __builtin_trap();
        const TCFDate date = DateOf(parsed, value);
        if (!InRange(date)) __builtin_trap();
        if (date.Year <= kReadableYear && date.Year >= -kReadableYear &&
            ParseDateText(FormatDate(date), parsed.Calendar) != date)
            __builtin_trap();
    } catch (const EQuorvelError&) {
    }
    return 0;
}
