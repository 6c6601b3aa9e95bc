#pragma once
// The checks of the numbers a user enters for the arrow plot and the
// streamline engine. The window's prompts and the command line share them,
// so a value is refused (or warned about) with the same words wherever it is
// entered. Each check returns the message, or nothing when the value is fine.

#include <optional>
#include <string>

#include "geometry/matrix.h"

// A zero step never leaves its seed; a negative one traces the flow backwards.
std::optional<std::string> CheckDt(float dt);
std::optional<std::string> CheckDSep(float dSep);
std::optional<std::string> CheckDTest(float dTest);
// A glyph is its segment's length times the glyph size high; beyond ten
// segment lengths a glyph covers whole frames and drawing them takes minutes.
inline constexpr float kLargestGlyphSize = 10.0f;
std::optional<std::string> CheckGlyphSize(float size);
// The arrow plot tiles the frame with areas of at least one pixel.
std::optional<std::string> CheckArrowAreaSize(float size);
// Streamlines from a tenth of a pixel (thinner ones vanish) to kWidestLine pixels.
inline constexpr float kThinnestLine = 0.1f;
inline constexpr float kWidestLine = 20.0f;
std::optional<std::string> CheckLineWidth(float width);

// dSep against the region the separation grid of a drawing would cover (grid
// coordinates, the corners of the visible index rectangle): refused when the
// grid would need more cells than the engine allows, with the engine's words.
std::optional<std::string> CheckDSepForRegion(float dSep, TVector2 regionMin, TVector2 regionMax);

// How much larger than dSep * dTest a step may be before streamlines step
// across one another; measured on the double gyre, placement stays sound at
// twice that distance and breaks up into many short lines at four times.
inline constexpr double kLargestStepPerTestDistance = 2.0;

// A warning, naming a dt that works, when |dt| exceeds that bound; nothing
// when dTest is 0 (streamlines are then never stopped by their neighbours).
std::optional<std::string> DtWarning(float dt, float dSep, float dTest);
