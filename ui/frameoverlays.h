#pragma once
// What a frame shows over its layer: the colour bar of the background's
// scale with its minimum, zero and maximum, and a stamped line of text (the
// timestep of a captured frame). Both sit in the part of the frame the
// window shows, the colour bar at its bottom-right corner and the stamp at
// its bottom-left, each on a white panel so that it reads over any picture.

#include <QImage>
#include <QRect>
#include <QString>

#include "view/framerequest.h"

// The colour bar itself (without its panel and numbers), in window pixels.
QRect ColourBarRect(const TFrameRequest& request);
// The panel under the stamp, in window pixels; empty without a stamp.
QRect StampRect(const TFrameRequest& request);

// Draws the bar for range in the request's colours into a raw frame
// (k*W x k*H): the negative half from the low to the medium colour, the
// positive half from the medium to the high colour, each half left out
// when the range has none. A bar of the speed says so between its numbers.
void DrawColourBar(QImage& frame, const TFrameRequest& request, TValueRange range);
void DrawStamp(QImage& frame, const TFrameRequest& request);
// A line of text on a white panel in the middle of the visible part; the
// panel in window pixels.
QRect NoticeRect(const TFrameRequest& request, const QString& text);
void DrawNotice(QImage& frame, const TFrameRequest& request, const QString& text);
