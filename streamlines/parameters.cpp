#include "streamlines/parameters.h"

#include <cmath>

#include "geometry/floatops.h"
#include "geometry/numberformat.h"
#include "streamlines/sepgrid.h"

std::optional<std::string> CheckDt(float dt) {
    if (dt == 0.0f) return "dt must not be 0.";
    return std::nullopt;
}

std::optional<std::string> CheckDSep(float dSep) {
    // The negated comparison refuses NaN as well.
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
    // The grid rounds 1 / dSep to float; one too large for a float gives
    // infinitely many cells here, refused all the same.
    const float inverse = static_cast<float>(1.0 / dSep);
    return TDSepGrid::TooManyCells(dSep, TDSepGrid::CountCells(inverse, regionMin, regionMax));
}

std::optional<std::string> DtWarning(float dt, float dSep, float dTest) {
    const double testDistance = static_cast<double>(dSep) * dTest;
    if (!(testDistance > 0.0)) return std::nullopt;
    // The size of dt counts, not its sign. With dSep 0.8 and dTest 0.5 the distance is 0.4 and the
    // bound 0.8: a dt of -0.5 passes, a dt of 1 is warned about.
    if (std::fabs(static_cast<double>(dt)) <= kLargestStepPerTestDistance * testDistance)
        return std::nullopt;
    const std::string distance = ShortestText(static_cast<float>(testDistance));
    return "dt " + ShortestText(dt) + " is much larger than dSep × dTest = " + distance +
           ", the distance at which a streamline stops beside another: streamlines step across "
           "one another and the picture breaks up into very many short lines. A dt of " +
           distance + " or less in size keeps the streamlines evenly spaced.";
}
