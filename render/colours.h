#pragma once
// The colours a frame is drawn in, in their three forms, and the one place
// that converts between them: a window's colour setting (TColor, the
// platform's byte order), a frame pixel (blue in the lowest byte, the order
// of render/frame.h's rows) and QColor for QPainter. The blends and the
// colour-map lookups that the layers and the overlays colour with come with
// it (view/colourmap.h), so that every part of the renderer takes its
// colours from here.

#include <QColor>

#include <cstdint>

#include "view/colourmap.h"

// A colour setting as a frame pixel.
uint32_t ColorToBGR(TColor Color);
QColor ColorToQColor(TColor Color);
// QColor -> TColor (ColorToQColor is the way back); the colour is taken in RGB.
TColor QColorToColor(const QColor& Color);
// A frame pixel's colour for QPainter, opaque.
QColor BGRToQColor(uint32_t BGR);
