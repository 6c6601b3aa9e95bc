#pragma once
// The one pseudo-random generator of the viewer. It starts from a fixed state
// when the program starts and is never reseeded, so a fresh run repeats the
// same sequence of choices.

#include <cstdint>

// A uniform integer from 0 to range - 1; 0 for a range below 1.
int32_t SystemRandom(int32_t range);

// Puts the generator back to its start state, as a fresh run finds it. Only
// for reproducible frames in tests and tools; the viewer never calls it.
void RestartSystemRandom();
