#include "view/suitedparameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geometry/error.h"
#include "geometry/floatops.h"
#include "streamlines/parameters.h"

namespace {

// A new window's dt of 0.1 and dSep of 0.8: eight steps to a separation.
constexpr double kStepsPerSeparation = 8.0;
constexpr const char* kSuitContext = "while suiting the streamline parameters to the grid";

std::string ShortNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value + 0.0);  // no "-0"
    return text;
}

// A long, thin grid (100000 x 2) spaced by its shorter side would need more
// separation cells than a drawing may use: dSep grows, in steps that keep
// its significant digits, until the whole grid fits the budget.
constexpr double kDSepGrowth = 1.25;

float WithinCellBudget(float dSep, const TGridBounds& bounds) {
    const TVector2 low = Vector2(bounds.MinX, bounds.MinY);
    const TVector2 high = Vector2(bounds.MaxX, bounds.MaxY);
    while (dSep > 0.0f && std::isfinite(dSep) && CheckDSepForRegion(dSep, low, high))
        dSep = StoreFloat(RoundToSignificantDigits(dSep * kDSepGrowth, kSuitedDSepDigits), kSuitContext);
    return dSep;
}

}  // namespace

double RoundToSignificantDigits(double value, int digits) {
    // Zero has no finite logarithm, and casting an infinite or NaN exponent to int would be
    // undefined.
    if (value == 0.0 || !std::isfinite(value)) return value;
    // Position of the leading digit: 0.0333 gives -2, so two digits make unit 0.001 and the result
    // 0.033.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const double unit = std::pow(10.0, exponent - (digits - 1));
    return std::round(value / unit) * unit;
}

void SuitParametersToGrid(TFrameSettings& settings, const TGridBounds& bounds) {
    const double width = static_cast<double>(bounds.MaxX) - bounds.MinX;
    const double height = static_cast<double>(bounds.MaxY) - bounds.MinY;
    const double shorter = std::min(width, height) > 0.0 ? std::min(width, height)
                                                         : std::max(width, height);
    const TFrameSettings defaults;
    const float dSep = WithinCellBudget(
        StoreFloat(RoundToSignificantDigits(shorter / kStreamlinesAcross, kSuitedDSepDigits), kSuitContext),
        bounds);
    const float dt = StoreFloat(static_cast<double>(dSep) / kStepsPerSeparation, kSuitContext);
    if (!(dSep > 0.0f) || !(dt > 0.0f))
        throw EQuorvelError("The grid is too small to suit streamline parameters to it: its "
                            "extent is " + GridExtentText(bounds) + ".");
    settings.DSep = dSep;
    settings.Dt = dt;
    settings.DTest = defaults.DTest;
    settings.GlyphSize = defaults.GlyphSize;
}

double FittedPixelsPerGridUnit(const TGridBounds& bounds, int32_t width, int32_t height) {
    const double gridWidth = static_cast<double>(bounds.MaxX) - bounds.MinX;
    const double gridHeight = static_cast<double>(bounds.MaxY) - bounds.MinY;
    if (!(gridWidth > 0.0) || !(gridHeight > 0.0) || width <= 0 || height <= 0) return 0.0;
    return std::min(width / gridWidth, height / gridHeight);
}

void SuitParametersToView(TFrameSettings& settings, const TGridBounds& bounds, int32_t width, int32_t height) {
    SuitParametersToGrid(settings, bounds);
    const double pixelsPerUnit = FittedPixelsPerGridUnit(bounds, width, height);
    if (!(pixelsPerUnit > 0.0)) return;
    const double least = kLeastLineSpacingPixels / pixelsPerUnit;
    if (static_cast<double>(settings.DSep) >= least) return;
    // Rounded up, so that the spacing stays at least the least one.
    const int exponent = static_cast<int>(std::floor(std::log10(least)));
    const double unit = std::pow(10.0, exponent - (kSuitedDSepDigits - 1));
    const float dSep = StoreFloat(std::ceil(least / unit) * unit, kSuitContext);
    settings.DSep = dSep;
    settings.Dt = StoreFloat(static_cast<double>(dSep) / kStepsPerSeparation, kSuitContext);
}

std::string GridExtentText(const TGridBounds& bounds) {
    const double width = static_cast<double>(bounds.MaxX) - bounds.MinX;
    const double height = static_cast<double>(bounds.MaxY) - bounds.MinY;
    return ShortNumber(width) + " \u00d7 " + ShortNumber(height);
}
