#pragma once
// Filling the regions a placement left empty. A placement grows from one
// seed, so regions its streamlines never come near (the upstream side of a
// convergence, corners at a large spacing) stay empty. Once it has finished,
// the separation cells are visited on a coarse lattice, and from the centre
// of every cell that is still free of streamlines a further placement grows,
// seeding beside its streamlines as the first one did. The streamlines
// placed before keep their place at the front of the engine's list.

#include <cstddef>

#include "streamlines/control.h"
#include "streamlines/ess.h"

// At most this many lattice points are visited; a finer separation grid is
// visited every few cells.
inline constexpr std::size_t kMaxFillSeeds = std::size_t{1} << 16;

// Runs the further placements on an engine whose ComputeStreamlines has returned.
// A control, when given, can stop the filling between two streamlines.
void FillEmptyRegions(TIntegrator& engine, const TPlacementControl* control = nullptr);
