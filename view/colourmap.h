#pragma once
// The colour maps a background and its colour bar are drawn in. The blend
// is the window's own three colours, low at the scale's minimum, medium at
// zero and high at its maximum, with a slope of its own on either side of
// zero. The others are perceptually uniform tables: viridis and cividis
// (cividis also reads with red-green colour blindness) run linearly from
// the minimum to the maximum, and balance, a diverging blue-white-red map
// for signed fields, is symmetric about zero, white at 0.
//
// Colours are frame pixels: blue in the lowest byte, then green, then red,
// which is how a colour reads written as 0xRRGGBB. A window's colour
// settings (TColor) keep the platform's order instead; the renderer
// converts between the two and to QColor.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "view/backgroundfield.h"

// A colour setting in the platform's order: red in the lowest byte, green in
// the next, blue in the third.
using TColor = uint32_t;

inline constexpr TColor kLimeColor = 0x00FF00;
inline constexpr TColor kYellowColor = 0x00FFFF;
inline constexpr TColor kRedColor = 0x0000FF;
inline constexpr TColor kBlackColor = 0x000000;

enum class TColourMap { Blend, Viridis, Cividis, Balance };

// A map's name on the command line and its caption in the menu.
struct TColourMapName {
    const char* Name;
    const char* Caption;
    TColourMap Map;
};
inline constexpr TColourMapName kColourMapNames[] = {
    {"default", "&Three Colours (Low, Medium, High)", TColourMap::Blend},
    {"viridis", "&Viridis", TColourMap::Viridis},
    {"cividis", "&Cividis", TColourMap::Cividis},
    {"balance", "&Balance (Blue, White, Red)", TColourMap::Balance},
};

std::optional<TColourMap> ColourMapNamed(std::string_view name);
std::string ColourMapName(TColourMap map);

// Frame pixel colours blended from from to to by g, each byte rounded to
// the nearest integer, ties to even.
uint32_t BlendBGR(uint32_t from, uint32_t to, float g);

// The colour of a table map at t, 0 at the span's minimum and 1 at its
// maximum; t beyond 0 ... 1 takes the end colour. Each channel is blended
// linearly between the table's two nearest entries and rounded to nearest.
// The blend has no table: it is worked out from the window's colours.
uint32_t ColourMapBGR(TColourMap map, float t);

// The values the map's colours span for a range of values: the blend needs
// zero inside its span, balance a span symmetric about zero, the others
// span the range as it is.
TValueRange ColourSpan(TColourMap map, TValueRange range);

// Where value lies in span: 0 at its minimum, 1 at its maximum, clamped to
// 0 ... 1; a span of one value puts every value in its middle.
float SpanFraction(TValueRange span, float value);
