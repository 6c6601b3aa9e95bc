#pragma once
// What a frame shows over its layer: the colour bar of the background's
// scale with its title and numbers, and a stamped line of text (the
// timestep of a captured frame). Both sit in the part of the frame the
// window shows, the colour bar at its bottom-right corner and the stamp at
// its bottom-left, each on a white panel so that it reads over any picture.

#include <QImage>
#include <QRect>
#include <QString>

#include <string>

#include "view/framerequest.h"

// Loads the font the overlays write with, as the first text drawn would:
// called ahead, on a thread of its own, it takes that wait out of the first
// frames that write.
void LoadOverlayFont();
// The colour bar itself (without its panel and numbers), in window pixels.
QRect ColourBarRect(const TFrameRequest& request);
// The panel under the stamp, in window pixels; empty without a stamp.
QRect StampRect(const TFrameRequest& request);

// Draws the bar for range (the span of the request's colour map) into a
// raw frame (k*W x k*H), under its title when it has one. The blend's bar
// runs its negative half from the low to the medium colour and its positive
// half from the medium to the high colour, each half left out when the
// range has none; a colour map's bar is linear, with round ticks.
void DrawColourBar(QImage& frame, const TFrameRequest& request, TValueRange range);
void DrawStamp(QImage& frame, const TFrameRequest& request);
// Draws a frame round the part of the grid's bounding box the window shows,
// ticked at round numbers of the grid's coordinates along its lower and
// left edges, each label inside on a white ground; longitudes and latitudes
// of a geographic grid read "°E", "°W", "°N", "°S".
void DrawAxes(QImage& frame, const TFrameRequest& request);
// A tick's label on the axis of x (or of y), with the degrees of a geographic grid.
std::string AxisTickText(double value, double step, bool alongX, bool geographic);
// A line of text on a white panel in the middle of the visible part; the
// panel in window pixels.
QRect NoticeRect(const TFrameRequest& request, const QString& text);
void DrawNotice(QImage& frame, const TFrameRequest& request, const QString& text);
