#pragma once
// The step schemes of the streamline engine. A scheme moves a position one
// step of signed length H (grid coordinates) along the normalised field, so
// that every step is exactly |H| long whatever the speed.
//
// A scheme is a type with a static Advance(Field, Cell, Dir, H, Vel, Pos),
// the same for several steps at once (AdvanceLanes), a constant kMidpoint
// (true when it samples the field half a step ahead) and a constant
// kSideBySide (true when the two halves of a streamline are best traced with
// their steps taken together).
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

#include <array>
#include <cmath>
#include <cstddef>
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

// Advance through a scheme's AdvanceLanes with one lane.
template <class TScheme, class TField>
[[gnu::always_inline]] inline TTraceStatus AdvanceOne(const TField& Field, const TSeedPoint& Cell, TPoint Dir,
                                                      float H, TVector2& Vel, TVector2& Pos);

}  // namespace EngineStep

// One step to be taken by a scheme: where it starts (as Advance takes it) and,
// once taken, where it went. Several are taken side by side (AdvanceLanes)
// when they are independent: each one's slow operations (a root, a quotient)
// then fill the other's wait.
struct TStepLane {
    TSeedPoint Cell;
    TPoint Dir;
    float H = 0;
    TVector2 Vel;
    TVector2 Pos;
    TTraceStatus Status = tsRunning;
};

// The explicit Euler step.
struct TEulerStep {
    static constexpr bool kMidpoint = false;
    // One normalisation per step leaves too short a wait to be worth
    // filling with another half's step.
    static constexpr bool kSideBySide = false;

    template <class TField, std::size_t N>
    [[gnu::always_inline]] static void AdvanceLanes(const TField& Field, std::array<TStepLane, N>& Lanes) {
        for (TStepLane& lane : Lanes)
            lane.Vel = VecNormalize(Field.Velocity(lane.Cell.I, lane.Cell.J, lane.Dir, lane.Pos));
        for (TStepLane& lane : Lanes) {
            lane.Status = IsZeroVector(lane.Vel) ? tsZeroVelocity : tsRunning;
            // A vanished field leaves the position where it is.
            if (lane.Status == tsRunning) lane.Pos = EngineStep::MoveAlong(lane.Pos, lane.Vel, lane.H);
        }
    }

    template <class TField>
    [[gnu::always_inline]] static TTraceStatus Advance(const TField& Field, const TSeedPoint& Cell, TPoint Dir,
                                                       float H, TVector2& Vel, TVector2& Pos) {
        return EngineStep::AdvanceOne<TEulerStep>(Field, Cell, Dir, H, Vel, Pos);
    }
};

// The second-order (midpoint) Runge-Kutta step.
struct TMidpointStep {
    static constexpr bool kMidpoint = true;
    static constexpr bool kSideBySide = true;

    template <class TField, std::size_t N>
    [[gnu::always_inline]] static void AdvanceLanes(const TField& Field, std::array<TStepLane, N>& Lanes) {
        std::array<TVector2, N> k1, mid;
        std::array<TPoint, N> midDir, midCell;
        for (std::size_t n = 0; n < N; ++n) {
            const TStepLane& lane = Lanes[n];
            k1[n] = VecNormalize(Field.Velocity(lane.Cell.I, lane.Cell.J, lane.Dir, lane.Pos));
        }
        for (std::size_t n = 0; n < N; ++n) {
            TStepLane& lane = Lanes[n];
            lane.Status = IsZeroVector(k1[n]) ? tsZeroVelocity : tsRunning;
            mid[n] = EngineStep::MoveAlong(lane.Pos, k1[n], lane.H * 0.5f);
            // The midpoint's cell is walked from the current cell, its
            // direction taken against the current-cell record (the seed
            // position before the first step).
            midDir[n] = {SignOfDifference(mid[n].x, lane.Cell.Pos.x), SignOfDifference(mid[n].y, lane.Cell.Pos.y)};
            midCell[n] = Field.FindCell(mid[n], TPoint{lane.Cell.I, lane.Cell.J}, midDir[n]);
        }
        for (std::size_t n = 0; n < N; ++n)
            Lanes[n].Vel = VecNormalize(Field.Velocity(midCell[n].x, midCell[n].y, midDir[n], mid[n]));
        for (TStepLane& lane : Lanes) {
            if (IsZeroVector(lane.Vel)) lane.Status = tsZeroVelocity;
            lane.Pos = EngineStep::MoveAlong(lane.Pos, lane.Vel, lane.H);
        }
    }

    template <class TField>
    [[gnu::always_inline]] static TTraceStatus Advance(const TField& Field, const TSeedPoint& Cell, TPoint Dir,
                                                       float H, TVector2& Vel, TVector2& Pos) {
        return EngineStep::AdvanceOne<TMidpointStep>(Field, Cell, Dir, H, Vel, Pos);
    }
};

template <class TScheme, class TField>
[[gnu::always_inline]] inline TTraceStatus EngineStep::AdvanceOne(const TField& Field, const TSeedPoint& Cell,
                                                                  TPoint Dir, float H, TVector2& Vel, TVector2& Pos) {
    std::array<TStepLane, 1> lane{TStepLane{Cell, Dir, H, Vel, Pos, tsRunning}};
    TScheme::AdvanceLanes(Field, lane);
    Vel = lane[0].Vel;
    Pos = lane[0].Pos;
    return lane[0].Status;
}
