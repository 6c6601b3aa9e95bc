#pragma once
// Where a new visualisation window opens inside the main window's client area.

#include <QRect>
#include <QSize>

#include <optional>

// The geometry of a new child window in area coordinates: cascaded `step`
// pixels right of and below the active child (or at the visible part's
// top-left corner without one), at `preferred` size shrunk to what the
// visible part holds, and wholly inside it: a cascade that would run out of
// the visible part starts again at its corner.
QRect NewChildGeometry(const QRect& visible, QSize preferred, const std::optional<QRect>& active,
                       int step);
