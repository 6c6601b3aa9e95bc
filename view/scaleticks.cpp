#include "view/scaleticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Round steps over two powers of ten, smallest first.
constexpr double kRoundSteps[] = {1.0, 2.0, 2.5, 5.0, 10.0, 20.0, 25.0, 50.0};
constexpr const char* kMinusSign = "\u2212";
// Ticks within this share of a step of a span's end still count as on it,
// as a float range rarely holds a decimal end exactly.
constexpr double kEndSlack = 1e-6;

std::vector<double> TicksAtStep(double low, double high, double step) {
    std::vector<double> ticks;
    const double first = std::ceil(low / step - kEndSlack);
    const double last = std::floor(high / step + kEndSlack);
    for (double n = first; n <= last; n += 1.0) ticks.push_back(n * step);
    return ticks;
}

}  // namespace

std::vector<double> RoundTicks(TValueRange span, int most) {
    const double low = span.Min;
    const double high = span.Max;
    if (!(high > low) || most < 2 || !std::isfinite(high - low)) return {};
    // The smallest round step that gives no more than `most` ticks.
    const double decade = std::pow(10.0, std::floor(std::log10((high - low) / most)));
    for (const double factor : kRoundSteps) {
        std::vector<double> ticks = TicksAtStep(low, high, factor * decade);
        if (static_cast<int>(ticks.size()) <= most) return ticks;
    }
    return {};
}

double TickStep(const std::vector<double>& ticks) {
    return ticks.size() < 2 ? 0.0 : ticks[1] - ticks[0];
}

std::string TickText(double value, double step) {
    int decimals = 0;
    if (step > 0.0 && std::isfinite(step)) {
        // Enough decimals that the step itself reads exactly (2.5, 0.25).
        while (decimals < 12 && std::fabs(step * std::pow(10.0, decimals) -
                                          std::round(step * std::pow(10.0, decimals))) > kEndSlack * 10)
            ++decimals;
    }
    char digits[64];
    const double magnitude = std::fabs(value);
    std::snprintf(digits, sizeof digits, "%.*f", decimals, magnitude);
    const bool zero = std::all_of(digits, digits + std::char_traits<char>::length(digits),
                                  [](char c) { return c == '0' || c == '.'; });
    return (value < 0.0 && !zero ? std::string(kMinusSign) : std::string()) + digits;
}
