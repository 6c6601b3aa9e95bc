#pragma once
// Streamline parameters that suit a grid. dt and dSep are lengths in grid
// units, so one pair of numbers cannot suit a channel 1 high and a domain
// 10,000 wide alike: the first would show two streamlines, the second would
// place millions. Suited parameters space the streamlines so that about
// kStreamlinesAcross of them fit across the shorter side of the grid's
// bounding box.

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

// The bounding box's width and height for prompts and messages, as "8 × 1".
std::string GridExtentText(const TGridBounds& bounds);
