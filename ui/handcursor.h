#pragma once
// The panning cursor: a 32 x 32 monochrome open hand, hot spot at (15, 15).

#include <QCursor>

QCursor HandCursor();
