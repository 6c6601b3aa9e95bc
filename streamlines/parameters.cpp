#include "streamlines/parameters.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "geometry/floatops.h"
#include "streamlines/ess.h"

namespace {

// The shortest decimal text that reads back as the same float.
std::string ShortestText(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string CountText(double count) {
    constexpr double kLargestPrinted = 1e15;
    char text[32];
    std::snprintf(text, sizeof text, count < kLargestPrinted ? "%.0f" : "%.6g", count);
    return text;
}

// Cells along one axis as the separation grid counts them: the extent times
// 1 / dSep (rounded to float), truncated, plus one.
double CellsAlong(float low, float high, float inverseDSep) {
    return std::trunc((static_cast<double>(high) - low) * inverseDSep) + 1.0;
}

}  // namespace

std::optional<std::string> CheckDt(float dt) {
    if (dt == 0.0f) return "dt must not be 0.";
    return std::nullopt;
}

std::optional<std::string> CheckDSep(float dSep) {
    if (!(dSep > 0.0f)) return "dSep must be greater than 0.";
    return std::nullopt;
}

std::optional<std::string> CheckDTest(float dTest) {
    if (dTest < 0.0f) return "dTest must not be negative.";
    return std::nullopt;
}

std::optional<std::string> CheckGlyphSize(float size) {
    if (!(std::fabs(size) <= kLargestGlyphSize))
        return "The glyph size must lie between -" + ShortestText(kLargestGlyphSize) + " and " +
               ShortestText(kLargestGlyphSize) + ".";
    return std::nullopt;
}

std::optional<std::string> CheckArrowAreaSize(float size) {
    if (RoundToInt(size) < 1) return "The arrow area size must be at least 1 pixel.";
    return std::nullopt;
}

std::optional<std::string> CheckLineWidth(float width) {
    if (!(width >= kThinnestLine && width <= kWidestLine))
        return "The line width must lie between 0.1 and 20 pixels.";
    return std::nullopt;
}

std::optional<std::string> CheckDSepForRegion(float dSep, TVector2 regionMin, TVector2 regionMax) {
    if (const auto refused = CheckDSep(dSep)) return refused;
    // An empty or inverted region needs a single cell.
    if (!(regionMax.x >= regionMin.x) || !(regionMax.y >= regionMin.y)) return std::nullopt;
    const float inverse = static_cast<float>(1.0 / dSep);
    const double columns = CellsAlong(regionMin.x, regionMax.x, inverse);
    const double rows = CellsAlong(regionMin.y, regionMax.y, inverse);
    const double limit = static_cast<double>(TDSepGrid::kMaxSeparationCells);
    if (columns <= limit && rows <= limit && columns * rows <= limit) return std::nullopt;
    return "dSep " + ShortestText(dSep) + " is too small for the visible region: it would need " +
           CountText(columns) + " x " + CountText(rows) + " separation cells, more than " +
           std::to_string(TDSepGrid::kMaxSeparationCells);
}

std::optional<std::string> DtWarning(float dt, float dSep, float dTest) {
    const double testDistance = static_cast<double>(dSep) * dTest;
    if (!(testDistance > 0.0)) return std::nullopt;
    if (std::fabs(static_cast<double>(dt)) <= kLargestStepPerTestDistance * testDistance)
        return std::nullopt;
    const std::string distance = ShortestText(static_cast<float>(testDistance));
    return "dt " + ShortestText(dt) + " is much larger than dSep × dTest = " + distance +
           ", the distance at which a streamline stops beside another: streamlines step across "
           "one another and the picture breaks up into very many short lines. A dt of " +
           distance + " or less in size keeps the streamlines evenly spaced.";
}
