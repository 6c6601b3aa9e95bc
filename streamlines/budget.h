#pragma once
// How much work a streamline placement takes, known before it starts.
//
// Streamlines dSep apart fill a region of area A with about A / dSep of
// length, which steps of |dt| cut into A / (dSep |dt|) samples; the edges of
// the region add their own length once more. A placement whose estimate lies
// beyond kPlacementSampleBudget is refused before it starts, and one that
// runs on past kPlacementSampleCap (an estimate can fall short) is stopped,
// so that no input keeps the viewer busy for more than a few seconds.
// The GUI can call the estimate to warn while the parameters are entered.

#include <cstddef>
#include <string>

#include "geometry/matrix.h"

inline constexpr double kPlacementSampleBudget = 20'000'000;
inline constexpr std::size_t kPlacementSampleCap = 24'000'000;

// About how many samples a placement over the box BoxMin .. BoxMax (grid
// coordinates) with the given dSep and dt takes. With dt = 0 every
// streamline is a single sample, so the estimate is then a count of
// streamlines. Infinity for dSep = 0 or a non-finite input; 0 for an empty box.
double EstimatePlacementSamples(TVector2 BoxMin, TVector2 BoxMax, float DSep, float Dt);

// Raises an error naming the estimate and the budget, with a dt (and a dSep
// with dt = dSep / 8) that would fit, when the estimate exceeds the budget.
void CheckPlacementBudget(TVector2 BoxMin, TVector2 BoxMax, float DSep, float Dt);

// The message of a placement stopped after Samples samples.
std::string PlacementCapMessage(std::size_t Samples);
