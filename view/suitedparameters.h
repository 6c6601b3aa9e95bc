#pragma once
// Streamline parameters that suit a grid. dt and dSep are lengths in grid
// units, so one pair of numbers cannot suit a channel 1 high and a domain
// 10,000 wide alike: the first would show two streamlines, the second would
// place millions. Suited parameters space the streamlines so that about
// kStreamlinesAcross of them fit across the shorter side of the grid's
// bounding box.

#include <cstdint>
#include <string>

#include "view/framerequest.h"
#include "view/viewstate.h"

inline constexpr double kStreamlinesAcross = 30.0;
inline constexpr int kSuitedDSepDigits = 2;  // significant digits of a suited dSep

// value rounded to digits significant decimal digits; 0 stays 0.
double RoundToSignificantDigits(double value, int digits);

// Sets Dt, DSep, DTest and GlyphSize of settings for a grid of these bounds:
// dSep about the shorter side / kStreamlinesAcross (the longer side for a
// grid without extent in x), with kSuitedDSepDigits significant digits, or
// the next such value that lets the separation grid cover the whole grid; dt
// in the proportion to dSep of a new window's defaults (dSep / 8); dTest as
// a new window has it. The glyph size is a fraction of dt, so the same
// fraction keeps glyphs in proportion to dSep. Raises when the result is no
// positive float.
void SuitParametersToGrid(TFrameSettings& settings, const TGridBounds& bounds);

// Streamlines closer than this on the screen hide the background between them.
inline constexpr double kLeastLineSpacingPixels = 8.0;

// Window pixels per grid unit when the grid of these bounds is shown whole
// in a window of width x height, as TViewState::Fit lays it out; 0 when the
// grid or the window has no extent.
double FittedPixelsPerGridUnit(const TGridBounds& bounds, int32_t width, int32_t height);

// SuitParametersToGrid for a grid shown whole in a window of width x height:
// dSep is kept at least kLeastLineSpacingPixels window pixels there (with
// kSuitedDSepDigits significant digits, rounded up), dt in proportion. A
// wide grid in a small window otherwise draws its lines a few pixels apart.
void SuitParametersToView(TFrameSettings& settings, const TGridBounds& bounds, int32_t width, int32_t height);

// The bounding box's width and height for prompts and messages, as "8 × 1".
std::string GridExtentText(const TGridBounds& bounds);
