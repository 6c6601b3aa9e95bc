#pragma once
// What a trace leaves behind: the outcome of each step, the samples of a
// streamline, and the seed points traces start from. All positions are grid
// coordinates; (I, J) is the base grid point of the cell holding a position.

#include <cstdint>
#include <vector>

#include "geometry/matrix.h"

// Outcome of the step taken from a streamline sample. Value 1 is not used.
enum TTraceStatus : uint8_t {
    tsRunning = 0,       // the trace goes on (or its next position was refused by the separation grid)
    tsOutOfRange = 2,    // the seed's base grid point lies outside the working region
    tsZeroVelocity = 3,  // a normalised velocity of the step, or at the seed, is exactly (0, 0)
    tsTurned = 4,        // the accumulated turning angle of the half-streamline reached pi
    // The half-streamline was stopped because it made no progress: a step
    // returned to one of the last two positions (it did not move, as with
    // dt = 0 or dt below the float spacing of the coordinates, or it went
    // back to where it was one step before, as where two opposite flows meet
    // and the direction reverses exactly at every step), the steps of a whole
    // progress window got nowhere (see TIntegrator::ProgressWindow), or the
    // half reached its step limit (TIntegrator::StepLimit).
    tsStalled = 5,
};

// One sample of a streamline.
struct TStreamSample {
    int32_t I = 0;         // base grid point of the cell that holds Pos
    int32_t J = 0;
    TVector2 Pos;          // grid coordinates
    TVector2 Normal;       // unit normal of the arrival direction, turned by +90 degrees (left)
    TTraceStatus Status = tsRunning;  // outcome of the step taken from this sample
};

// A point with its base grid point: a seed, a seed candidate, an entry of the
// rejected list, or the current-cell record of a trace (whose Pos then holds
// the coordinates of the base grid point, or the seed position before the
// first step of a half-streamline). Only x and y of Pos are read.
struct TSeedPoint {
    int32_t I = 0;
    int32_t J = 0;
    TVector3 Pos;
};

// A half-streamline: the samples of one trace from the seed outwards.
using THalfStreamline = std::vector<TStreamSample>;
