// The work estimate and budget of a streamline placement.

#include "streamlines/budget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/numberformat.h"

namespace {

// Steps per dSep of the dSep and dt suggested together.
constexpr double kSuggestedStepsPerDSep = 8.0;

struct TBoxExtent {
    double Width = 0, Height = 0;
    bool Empty = true;
};

TBoxExtent Extent(TVector2 BoxMin, TVector2 BoxMax) {
    TBoxExtent extent;
    extent.Width = static_cast<double>(BoxMax.x) - BoxMin.x;
    extent.Height = static_cast<double>(BoxMax.y) - BoxMin.y;
    // Negated, so that a NaN corner counts as empty, as the separation grid treats it.
    extent.Empty = !(extent.Width >= 0.0) || !(extent.Height >= 0.0);
    return extent;
}

// Length of streamlines dSep apart that fill the box.
double FillLength(const TBoxExtent& Box, double DSep) {
    return Box.Width * Box.Height / DSep + Box.Width + Box.Height;
}

// Samples of a fill with steps of Dt.
double SamplesOf(const TBoxExtent& Box, double DSep, double Dt) {
    if (Dt == 0.0) return FillLength(Box, DSep) / DSep + 1.0;
    return FillLength(Box, DSep) / Dt;
}

// Significant digits of the numbers a budget message names, and of the
// counts too large to name in full.
constexpr int kMessageDigits = 6;
constexpr int kRoundedCountDigits = 3;

// value rounded up to two significant digits, as text.
std::string RoundedUp(double value) {
    const double scale = std::pow(10.0, std::floor(std::log10(value)) - 1.0);
    return SignificantText(std::ceil(value / scale - 1e-9) * scale, kMessageDigits);
}

double RoundedToThreeDigits(double value) {
    const double scale = std::pow(10.0, std::floor(std::log10(value)) - 2.0);
    return std::round(value / scale) * scale;
}

std::string Number(double value) { return SignificantText(value, kMessageDigits); }

std::string Count(double value) { return CountText(value, kRoundedCountDigits); }

// The smallest dSep whose fill with dt = dSep / 8 keeps within the budget.
double FittingDSep(const TBoxExtent& Box) {
    // Samples(dSep) = 8 (W H / dSep^2 + (W + H) / dSep) falls with dSep:
    // halve the interval a few dozen times.
    double low = 0.0, high = std::max({Box.Width, Box.Height, 1e-30});
    while (SamplesOf(Box, high, high / kSuggestedStepsPerDSep) > kPlacementSampleBudget) high *= 2.0;
    for (int n = 0; n < 100; ++n) {
        const double middle = 0.5 * (low + high);
        if (SamplesOf(Box, middle, middle / kSuggestedStepsPerDSep) > kPlacementSampleBudget) low = middle;
        else high = middle;
    }
    return high;
}

}  // namespace

double EstimatePlacementSamples(TVector2 BoxMin, TVector2 BoxMax, float DSep, float Dt) {
    const TBoxExtent box = Extent(BoxMin, BoxMax);
    if (box.Empty) return 0.0;
    const double dSep = std::fabs(static_cast<double>(DSep)), dt = std::fabs(static_cast<double>(Dt));
    if (!std::isfinite(dSep) || !std::isfinite(dt) || !std::isfinite(box.Width) || !std::isfinite(box.Height) ||
        dSep == 0.0)
        return std::numeric_limits<double>::infinity();
    return SamplesOf(box, dSep, dt);
}

void CheckPlacementBudget(TVector2 BoxMin, TVector2 BoxMax, float DSep, float Dt) {
    const double estimate = EstimatePlacementSamples(BoxMin, BoxMax, DSep, Dt);
    if (!(estimate > kPlacementSampleBudget)) return;
    const TBoxExtent box = Extent(BoxMin, BoxMax);
    std::string message = "Streamlines with dSep " + Number(DSep) + " and dt " + Number(Dt) +
                          " over the visible region of " + Number(box.Width) + " x " + Number(box.Height) +
                          " would take about " + Count(RoundedToThreeDigits(estimate)) + " samples, more than the " +
                          Count(kPlacementSampleBudget) + " one picture may take.";
    if (std::isfinite(box.Width) && std::isfinite(box.Height) && DSep > 0.0f && std::isfinite(DSep)) {
        const double fittingDt = FillLength(box, DSep) / kPlacementSampleBudget;
        const double dSep = FittingDSep(box);
        message += " Choose dt " + RoundedUp(fittingDt) + " or more, or dSep " + RoundedUp(dSep) + " with dt " +
                   RoundedUp(dSep / kSuggestedStepsPerDSep) + ", or zoom in.";
    }
    throw EQuorvelError(message);
}

std::string PlacementCapMessage(std::size_t Samples) {
    return "The streamline placement was stopped after " + Count(static_cast<double>(Samples)) +
           " samples, the most one picture may take. Choose a larger dSep or dt, or zoom in.";
}
