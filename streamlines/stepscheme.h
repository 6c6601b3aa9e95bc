#pragma once
// The step schemes of the streamline engine. A scheme moves a position one
// step of signed length H (grid coordinates) along the normalised field, so
// that every step is exactly |H| long whatever the speed.
//
// A scheme is a type with a static Advance(Field, Cell, Dir, H, Vel, Pos)
// and a constant kMidpoint (true when it samples the field half a step ahead).
// The engine hands it a Field with two functions:
//   Velocity(I, J, Dir, P): the field at P interpolated over the cell of base
//     grid point (I, J) spanned towards Dir, (0, 0) without data, not
//     normalised;
//   FindCell(P, Start, Dir): the base grid point of P, walked from Start
//     along Dir.
// Advance starts from Pos in the cell of Cell's base grid point spanned
// towards Dir; Vel receives the unit direction of the move, Pos the new
// position. It returns tsRunning, or tsZeroVelocity where the field vanishes.
// A step that overflows the float range raises an error.

#include <cmath>
#include <cstdint>

#include "geometry/floatops.h"
#include "geometry/matrix.h"
#include "streamlines/tracesample.h"

namespace EngineStep {

// Raises the overflow error of a step that leaves the float range.
[[noreturn]] void RaiseStepOverflow();

// P + Direction * H, raising the overflow error instead of an infinity.
inline TVector2 MoveAlong(TVector2 P, TVector2 Direction, float H) {
    const TVector2 moved = VecAdd(P, VecScale(Direction, H));
    if (std::isinf(moved.x) || std::isinf(moved.y)) [[unlikely]]
        RaiseStepOverflow();
    return moved;
}

}  // namespace EngineStep

// The explicit Euler step.
struct TEulerStep {
    static constexpr bool kMidpoint = false;

    template <class TField>
    static TTraceStatus Advance(const TField& Field, const TSeedPoint& Cell, TPoint Dir, float H, TVector2& Vel,
                                TVector2& Pos) {
        Vel = VecNormalize(Field.Velocity(Cell.I, Cell.J, Dir, Pos));
        if (IsZeroVector(Vel)) return tsZeroVelocity;
        Pos = EngineStep::MoveAlong(Pos, Vel, H);
        return tsRunning;
    }
};

// The second-order (midpoint) Runge-Kutta step.
struct TMidpointStep {
    static constexpr bool kMidpoint = true;

    template <class TField>
    static TTraceStatus Advance(const TField& Field, const TSeedPoint& Cell, TPoint Dir, float H, TVector2& Vel,
                                TVector2& Pos) {
        const TVector2 k1 = VecNormalize(Field.Velocity(Cell.I, Cell.J, Dir, Pos));
        TTraceStatus status = IsZeroVector(k1) ? tsZeroVelocity : tsRunning;
        const float halfStep = H * 0.5f;
        const TVector2 mid = EngineStep::MoveAlong(Pos, k1, halfStep);
        // The midpoint's cell is walked from the current cell, its direction
        // taken against the current-cell record (the seed position before the
        // first step).
        const TPoint midDir{SignOfDifference(mid.x, Cell.Pos.x), SignOfDifference(mid.y, Cell.Pos.y)};
        const TPoint midCell = Field.FindCell(mid, TPoint{Cell.I, Cell.J}, midDir);
        const TVector2 k2 = VecNormalize(Field.Velocity(midCell.x, midCell.y, midDir, mid));
        Vel = k2;
        if (IsZeroVector(k2)) status = tsZeroVelocity;
        Pos = EngineStep::MoveAlong(Pos, k2, H);
        return status;
    }
};
