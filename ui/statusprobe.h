#pragma once
// The status bar probe's line: what view/probe.h reads under the pointer,
// in the user's words and number format.

#include <QString>

#include "view/probe.h"

// One line for the status bar, every number with five significant digits
// and its units where the data set names them:
// "i, j = 3, 7   x, y = 1.5, 0.875   u, v = 0.1, -0.0002 m s⁻¹   |v| = 0.1 m s⁻¹   temp = 14.2 °C";
// at a point without a velocity "i, j = 3, 7   x, y = 1.5, 0.875   u, v: no data",
// a field that is not finite reads "temp = no data", and off the grid the
// line says "outside the grid". A time given ends the line: "   t = 2020-01-01_06:00:00".
QString ProbeText(const TProbe& probe);
// A number of the probe: five significant digits, no "-0".
QString ProbeNumber(float value);
