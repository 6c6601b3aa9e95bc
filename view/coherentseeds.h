#pragma once
// The seeds a frame of a coherent animation takes from the frame before: for
// every streamline, in the order they were placed, the seed it was traced
// from and then its middle sample. On the same timestep the seeds place the
// same streamlines again, and each middle sample then lies on its own
// streamline and is passed over; where the flow has changed, a middle sample
// keeps a streamline near where the old one ran even when its seed is no
// longer free.

#include <vector>

#include "streamlines/ess.h"

std::vector<TSeedPoint> CoherentSeedsOf(const TIntegrator& engine);
