#pragma once
// Round numbers along a colour scale: ticks at steps of 1, 2, 2.5 or 5
// times a power of ten, and their labels written with just the decimals
// their step needs ("12", "14", "2.5", "\u22120.25").

#include <string>
#include <vector>

#include "view/backgroundfield.h"

// The multiples of the finest round step inside span (its ends included)
// of which there are at most `most`; none when the span has no width or
// most is below 2.
std::vector<double> RoundTicks(TValueRange span, int most);
// The step between the ticks RoundTicks gives; 0 for fewer than two ticks.
double TickStep(const std::vector<double>& ticks);
// A tick's label: the decimals of step, a true minus sign, no "-0".
std::string TickText(double value, double step);
