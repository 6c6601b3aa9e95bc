// Evenly spaced streamline placement: tracing, joining and seeding.

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <numbers>
#include <string>

#include "streamlines/arccos.h"
#include "streamlines/budget.h"
#include "streamlines/ess.h"
#include "streamlines/stepping.h"

namespace {

constexpr double kHalfTurn = std::numbers::pi;
constexpr float kSamePositionTolerance = 1e-6f;

TPoint SignsOfDifference(TVector2 a, TVector3 b) {
    return {SignOfDifference(a.x, b.x), SignOfDifference(a.y, b.y)};
}

// The accumulated turning angle after a step from direction v to direction n
// (both unit vectors): counter-clockwise turns add, others subtract. Exactly
// equal or exactly opposite directions add nothing.
[[gnu::always_inline]] inline float TurnedAngle(float w, TVector2 v, TVector2 n) {
    const float u = VecDot(v, n);
    if (!(-1.0f < u && u < 1.0f)) return w;
    const float angle = ArcCosAsFloat(u);
    const double turned = VecCross(v, n) > 0.0f ? static_cast<double>(w) + angle
                                                 : static_cast<double>(w) - angle;
    return static_cast<float>(turned);
}

bool HasTurnedHalfWay(float w) { return std::fabs(static_cast<double>(w)) >= kHalfTurn; }

double DistSqrInDouble(TVector2 a, TVector2 b) {
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

std::size_t TIntegrator::MemoryBytes() const {
    return PlacementBufferBytes(FSamples, FStreamlines, FRejected, FForward, FBackward) + FSepGrid.MemoryBytes();
}

// Working state of one half-streamline.
struct TIntegrator::TTraceState {
    TSeedPoint Cur;    // current base grid point and its coordinates (the seed before the first step)
    TPoint D;          // direction pair of the current cell
    TVector2 P;        // current position
    TVector2 V;        // arrival direction at P
    TVector2 N;        // direction of the latest step
    float W = 0;       // accumulated turning angle, radians
    int32_t Id = 0;    // number of the streamline being built
    TTraceStatus Status = tsRunning;
    std::size_t StepsToProgressCheck = 0;
    TVector2 Local;    // cell coordinates of P in the current cell (the cell path only)
};

// The outcome of one step of the cell path.
struct TIntegrator::TCellStep {
    TTraceStatus Status = tsRunning;
    bool LeftGrid = false;  // the step (or its midpoint) lies in no cell: the half ends
    TVector2 Direction;     // unit direction of the move
    TVector2 Pos;           // the new position
    TCellWalk Found;        // its cell
};

TCellWalk TIntegrator::FindInCells(TPoint From, TVector2 P) const {
    return FCells->Find(From, P);
}

TVector2 TIntegrator::CellsVelocity(TPoint Cell, TVector2 Local, TVector2 P) const {
    const std::optional<TVector2> v = FCellField->Velocity(Cell, Local);
    // Missing data (a NaN corner, a short record array) leaves no flow to follow.
    if (!v || !std::isfinite(v->x) || !std::isfinite(v->y)) return {};
    if (FGrid.Geographic) return VecNormalize(Geographic::PlaneVelocity(*v, P.y));
    return VecNormalize(*v);
}

TIntegrator::TCellStep TIntegrator::StepInCells(const TTraceState& State, float H, bool Midpoint) const {
    TCellStep step;
    const TPoint cell{State.Cur.I, State.Cur.J};
    const TVector2 k1 = CellsVelocity(cell, State.Local, State.P);
    if (EngineStep::IsZero(k1)) step.Status = tsZeroVelocity;
    TVector2 direction = k1;
    TPoint walkFrom = cell;  // the cell nearest the new position that is known
    if (!Midpoint) {
        // Euler: a vanished field ends the half where it is.
        step.Direction = k1;
        step.Pos = State.P;
        step.Found = {TWalkOutcome::Inside, cell, State.Local};
        if (step.Status == tsZeroVelocity) return step;
    } else {
        const TVector2 mid = EngineStep::MoveAlong(State.P, k1, H * 0.5f);
        const TCellWalk midCell = FindInCells(cell, mid);
        if (midCell.Outcome != TWalkOutcome::Inside) {
            step.LeftGrid = true;
            return step;
        }
        walkFrom = midCell.Cell;
        direction = CellsVelocity(midCell.Cell, midCell.Local, mid);
        if (EngineStep::IsZero(direction)) step.Status = tsZeroVelocity;
        step.Direction = direction;
    }
    step.Pos = EngineStep::MoveAlong(State.P, direction, H);
    step.Found = FindInCells(walkFrom, step.Pos);
    step.LeftGrid = step.Found.Outcome != TWalkOutcome::Inside;
    return step;
}

// Fetches the cells that a trace in cell Cur, at cell coordinates Local and
// heading along N, reaches in steps of length H one and one and a half steps
// ahead, so that their corners and records arrive from memory in time. The
// index offsets come from the current cell's two edges at its base point, in
// float: a guess that changes no value. A guess of the current cell, the
// common case on a coarse grid, fetches nothing.
void TIntegrator::PrefetchCellsAhead(const TTraceState& State, float H) const {
    if (!FCells->WorthPrefetching()) return;
    const int32_t i0 = State.Cur.I, j0 = State.Cur.J;
    const TVector2 base = FCells->Point(i0, j0);
    const TVector2 alongI = VecSub(FCells->Point(i0 + 1, j0), base);
    const TVector2 alongJ = VecSub(FCells->Point(i0, j0 + 1), base);
    const float area = VecCross(alongI, alongJ);
    if (!(std::fabs(area) > 0)) return;
    const TVector2 step = VecScale(State.N, H);
    const float di = VecCross(step, alongJ) / area, dj = VecCross(alongI, step) / area;
    constexpr float kFar = 1e9f;  // beyond every grid: no guess then
    if (!(std::fabs(di) < kFar && std::fabs(dj) < kFar)) return;
    // Truncated rather than rounded down: off by one only before the grid's
    // first cell, where the index is clamped anyway.
    auto fetch = [&](float ahead) {
        const auto i = static_cast<int64_t>(State.Local.x + ahead * di);
        const auto j = static_cast<int64_t>(State.Local.y + ahead * dj);
        if (i == 0 && j == 0) return;
        FCells->PrefetchCell(i0 + i, j0 + j);
        FSampler.PrefetchCell(i0 + i, j0 + j);
    };
    fetch(1.0f);
    fetch(1.5f);
}

// After a step from the last sample of Half to State.P.
inline bool TIntegrator::MakesNoProgress(TTraceState& State, const THalfStreamline& Half) const {
    const std::size_t steps = Half.size();
    if (State.P == Half[steps - 1].Pos || (steps >= 2 && State.P == Half[steps - 2].Pos)) return true;
    if (steps >= FStepLimit) return true;
    if (--State.StepsToProgressCheck > 0) return false;
    State.StepsToProgressCheck = FProgressWindow;
    return DistSqrInDouble(State.P, Half[steps - FProgressWindow].Pos) < FLeastProgressSqr;
}

// The sample at the current position, appended to Half with everything but
// the status of the step taken from it; null when the half ends here: a
// placement told to stop drops the half where it is, and a position the
// separation grid refuses ends it without a sample of its own. The sample
// is written in place, not copied once it is complete.
inline TStreamSample* TIntegrator::RecordSample(const TTraceState& State, THalfStreamline& Half) {
    if (!KeepGoing()) return nullptr;
    if (!FSepGrid.TryInsert(State.Id, State.P)) return nullptr;
    return &AppendSample(State, Half);
}

inline TStreamSample& TIntegrator::AppendSample(const TTraceState& State, THalfStreamline& Half) const {
    TStreamSample& sample = Half.emplace_back();
    sample.I = State.Cur.I;
    sample.J = State.Cur.J;
    sample.Pos = State.P;
    sample.Normal = VecPerpendicular(TVector2{}, State.N);
    return sample;
}

// TraceSteps through the cells: the same tests, the cell found by walking.
void TIntegrator::TraceInCells(TTraceState& State, float H, bool Midpoint, THalfStreamline& Half) {
    while (State.Status == tsRunning) {
        TStreamSample* const recorded = RecordSample(State, Half);
        if (recorded == nullptr) break;
        TStreamSample& sample = *recorded;
        const TCellStep step = StepInCells(State, H, Midpoint);
        // Out of the grid: the half ends at its last sample, as at the box's edge.
        if (step.LeftGrid) break;
        State.Status = step.Status;
        State.N = step.Direction;
        State.P = step.Pos;
        State.W = TurnedAngle(State.W, State.V, State.N);
        if (HasTurnedHalfWay(State.W)) State.Status = tsTurned;
        if (State.Status == tsRunning && MakesNoProgress(State, Half)) State.Status = tsStalled;
        State.V = State.N;
        const TPoint cell = step.Found.Cell;
        State.Cur = TSeedPoint{cell.x, cell.y, FSampler.Point(cell.x, cell.y)};
        State.Local = step.Found.Local;
        PrefetchCellsAhead(State, H);
        sample.Status = State.Status;
    }
}

TIntegrator::TTraceState TIntegrator::StartTrace(const TSeedPoint& Seed) const {
    TTraceState state;
    state.Cur = Seed;
    state.Id = static_cast<int32_t>(FStreamlineCount);
    state.StepsToProgressCheck = FProgressWindow;
    if (FCells) {
        state.P = Vector2(Seed.Pos.x, Seed.Pos.y);
        const TCellWalk found = FindInCells(TPoint{Seed.I, Seed.J}, state.P);
        if (found.Outcome != TWalkOutcome::Inside) {
            state.Status = tsOutOfRange;
            return state;
        }
        state.Cur = TSeedPoint{found.Cell.x, found.Cell.y, FSampler.Point(found.Cell.x, found.Cell.y)};
        state.Local = found.Local;
        state.V = CellsVelocity(found.Cell, found.Local, state.P);
        if (EngineStep::IsZero(state.V)) state.Status = tsZeroVelocity;
        state.N = state.V;
        return state;
    }
    if (!InIndexRange(Seed.I, FIndexMin.x, FIndexMax.x) || !InIndexRange(Seed.J, FIndexMin.y, FIndexMax.y)) {
        // The half stays empty; its direction and velocity are never read.
        state.Status = tsOutOfRange;
        return state;
    }
    state.D = SignsOfDifference(Vector2(Seed.Pos.x, Seed.Pos.y), FSampler.Point(Seed.I, Seed.J));
    state.P = Vector2(Seed.Pos.x, Seed.Pos.y);
    state.V = VecNormalize(CellVelocity(PointReader(), Seed.I, Seed.J, state.D, state.P));
    if (state.V.x == 0.0f && state.V.y == 0.0f) state.Status = tsZeroVelocity;
    state.N = state.V;
    return state;
}

template <class TReader>
[[gnu::always_inline]] inline void TIntegrator::FinishStep(const TReader& Reader, TTraceState& State, float H,
                                                           const THalfStreamline& Half, TStreamSample& Sample) const {
    Reader.PrefetchAhead(State.P, State.N, H);
    State.W = TurnedAngle(State.W, State.V, State.N);
    if (HasTurnedHalfWay(State.W)) State.Status = tsTurned;
    if (State.Status == tsRunning && MakesNoProgress(State, Half)) State.Status = tsStalled;
    State.V = State.N;
    State.D = SignsOfDifference(State.P, State.Cur.Pos);
    const TPoint cell = FindCell(Reader, State.P, TPoint{State.Cur.I, State.Cur.J}, State.D);
    State.Cur = TSeedPoint{cell.x, cell.y, Reader.Point(cell.x, cell.y)};
    Sample.Status = State.Status;
}

template <class TScheme, class TReader>
[[gnu::always_inline]] inline void TIntegrator::StepFrom(const TStepField<TReader>& Field, TTraceState& State,
                                                         float H, const THalfStreamline& Half,
                                                         TStreamSample& Sample) const {
    State.Status = TScheme::Advance(Field, State.Cur, State.D, H, State.N, State.P);
    FinishStep(Field.Reader, State, H, Half, Sample);
}

// Each pass records the sample at the current position (already accepted by
// the separation grid), takes one step from it and gives the sample the
// status of that step. Flattened, as the loop over both halves below, so
// that every piece of a step is inlined however large the loop grows, and
// kept out of that loop, which would grow by a copy of it.
template <class TScheme, class TReader>
[[gnu::noinline, gnu::flatten]] void TIntegrator::TraceSteps(const TReader& Reader, TTraceState& Trace, float H,
                                                             THalfStreamline& Half) {
    const TStepField<TReader> field{*this, Reader};
    // A copy of its own, which no call out of the loop can reach, may stay in registers.
    TTraceState state = Trace;
    while (state.Status == tsRunning) {
        TStreamSample* const recorded = RecordSample(state, Half);
        if (recorded == nullptr) break;
        StepFrom<TScheme>(field, state, H, Half, *recorded);
    }
    Trace = state;
}

// How a half traced ahead ended besides its status.
struct TIntegrator::THalfAhead {
    bool Refused = false;        // the separation grid refused its next position
    std::exception_ptr Failure;  // the error its last step raised
};

// A streamline's own samples never block it, so the backward half's tests
// need not wait for the forward half's samples, and the forward half's
// tests see nothing of the backward half's: the test alone now, the sample
// recorded later. The two steps are independent chains of slow operations
// (the roots and quotients of the normalisations), taken stage by stage
// side by side.
template <class TScheme, class TReader>
[[gnu::always_inline]] inline void TIntegrator::StepSideBySide(const TStepField<TReader>& Field,
                                                               TTraceState& Forward, TTraceState& Backward,
                                                               THalfAhead& Ahead, bool& ForwardGoes,
                                                               bool& BackwardGoes) {
    constexpr std::size_t kAheadLane = 1;
    TStreamSample* const forward = RecordSample(Forward, FForward);
    if (forward == nullptr) {
        ForwardGoes = false;
        return;
    }
    if (!FSepGrid.IsFreeToTrace(Backward.Id, Backward.P, kAheadLane)) {
        Ahead.Refused = true;
        BackwardGoes = false;
        StepFrom<TScheme>(Field, Forward, FDt, FForward, *forward);
        ForwardGoes = Forward.Status == tsRunning;
        return;
    }
    TStreamSample& backward = AppendSample(Backward, FBackward);
    std::array<TStepLane, 2> lanes{TStepLane{Forward.Cur, Forward.D, FDt, Forward.N, Forward.P},
                                   TStepLane{Backward.Cur, Backward.D, -FDt, Backward.N, Backward.P}};
    try {
        TScheme::AdvanceLanes(Field, lanes);
    } catch (...) {
        // Taken again one at a time, the forward step first, the failure
        // tells its half: the forward half's is raised at once, the
        // backward half's waits for its turn, which a stop may never give.
        StepFrom<TScheme>(Field, Forward, FDt, FForward, *forward);
        ForwardGoes = Forward.Status == tsRunning;
        try {
            StepFrom<TScheme>(Field, Backward, -FDt, FBackward, backward);
            BackwardGoes = Backward.Status == tsRunning;
        } catch (...) {
            Ahead.Failure = std::current_exception();
            BackwardGoes = false;
        }
        return;
    }
    Forward.Status = lanes[0].Status, Forward.N = lanes[0].Vel, Forward.P = lanes[0].Pos;
    Backward.Status = lanes[1].Status, Backward.N = lanes[1].Vel, Backward.P = lanes[1].Pos;
    FinishStep(Field.Reader, Forward, FDt, FForward, *forward);
    FinishStep(Field.Reader, Backward, -FDt, FBackward, backward);
    ForwardGoes = Forward.Status == tsRunning;
    BackwardGoes = Backward.Status == tsRunning;
}

bool TIntegrator::RecordAhead(int32_t Id, const THalfStreamline& Half, const THalfAhead& Ahead) {
    for (const TStreamSample& sample : Half) {
        if (!KeepGoing()) return false;
        FSepGrid.Record(Id, sample.Pos);
    }
    // The refused position was counted before the grid refused it.
    if (Ahead.Refused && !KeepGoing()) return false;
    if (Ahead.Failure) std::rethrow_exception(Ahead.Failure);
    return true;
}

// The forward half is traced as alone; the backward half runs ahead of its
// turn (StepSideBySide) until the forward half is done, and goes on as alone
// after that.
template <class TScheme, class TReader>
[[gnu::flatten]] void TIntegrator::TraceStepsSideBySide(const TReader& Reader, TTraceState& Forward,
                                                        TTraceState& Backward) {
    const TStepField<TReader> field{*this, Reader};
    THalfAhead ahead;
    // Copies of their own, which no call out of the loop can reach, may stay in registers.
    TTraceState forward = Forward, backward = Backward;
    bool forwardGoes = forward.Status == tsRunning;
    bool backwardGoes = backward.Status == tsRunning;
    while (forwardGoes && backwardGoes)
        StepSideBySide<TScheme>(field, forward, backward, ahead, forwardGoes, backwardGoes);
    if (forwardGoes) TraceSteps<TScheme>(Reader, forward, FDt, FForward);
    if (FStop != TStop::None || !RecordAhead(backward.Id, FBackward, ahead)) return;
    if (backwardGoes) TraceSteps<TScheme>(Reader, backward, -FDt, FBackward);
}

void TIntegrator::Trace(const TSeedPoint& Seed, float H, THalfStreamline& Half) {
    Half.clear();
    TTraceState state = StartTrace(Seed);
    TraceHalf(state, H, Half);
}

template <class TScheme>
void TIntegrator::TraceHalfWith(TTraceState& State, float H, THalfStreamline& Half) {
    if (FCells) {
        TraceInCells(State, H, TScheme::kMidpoint, Half);
    } else if (FAxes) {
        TraceSteps<TScheme>(TAxesReader{FSampler, *FAxes}, State, H, Half);
    } else {
        TraceSteps<TScheme>(PointReader(), State, H, Half);
    }
}

template <class TScheme>
void TIntegrator::TraceHalvesWith(TTraceState& Forward, TTraceState& Backward) {
    if (FCells || !TScheme::kSideBySide) {
        TraceHalf(Forward, FDt, FForward);
        if (FStop == TStop::None) TraceHalf(Backward, -FDt, FBackward);
    } else if (FAxes) {
        TraceStepsSideBySide<TScheme>(TAxesReader{FSampler, *FAxes}, Forward, Backward);
    } else {
        TraceStepsSideBySide<TScheme>(PointReader(), Forward, Backward);
    }
}

template <class TStepScheme>
TTraceStatus TStreamlineEngine<TStepScheme>::Step(const TSeedPoint& Cell, TPoint Dir, float H, TVector2& Vel,
                                                  TVector2& Pos) const {
    return StepWith<TStepScheme>(Cell, Dir, H, Vel, Pos);
}

template <class TStepScheme>
void TStreamlineEngine<TStepScheme>::TraceHalf(TTraceState& State, float H, THalfStreamline& Half) {
    TraceHalfWith<TStepScheme>(State, H, Half);
}

template <class TStepScheme>
void TStreamlineEngine<TStepScheme>::TraceHalves(TTraceState& Forward, TTraceState& Backward) {
    TraceHalvesWith<TStepScheme>(Forward, Backward);
}

template class TStreamlineEngine<TEulerStep>;
template class TStreamlineEngine<TMidpointStep>;

THalfStreamline TIntegrator::Trace(const TSeedPoint& Seed, float H) {
    THalfStreamline half;
    Trace(Seed, H, half);
    return half;
}

bool TIntegrator::JoinHalves(const THalfStreamline& Forward, const THalfStreamline& Backward) {
    if (Forward.empty() && Backward.empty()) return false;
    // Both halves start at the seed; it is kept once, from the forward half.
    const std::size_t backward = Backward.size() - (Forward.empty() || Backward.empty() ? 0 : 1);
    TStreamSample* line = FSamples.Allocate(backward + Forward.size());
    std::copy(Forward.begin(), Forward.end(), std::reverse_copy(Backward.end() - backward, Backward.end(), line));
    FStreamlines.push_back({line, backward + Forward.size()});
    ++FStreamlineCount;
    return true;
}

bool TIntegrator::TraceBothHalves(const TSeedPoint& Seed) {
    FForward.clear();
    FBackward.clear();
    TTraceState forward = StartTrace(Seed);
    // Only the sign of their steps tells the halves apart.
    TTraceState backward = forward;
    TraceHalves(forward, backward);
    // A streamline cut short by a stop is not kept.
    if (FStop != TStop::None) return false;
    if (!JoinHalves(FForward, FBackward)) return false;
    FSeeds.push_back(Seed);
    return true;
}

std::optional<TSeedPoint> TIntegrator::SeedAcrossPeriod(const TStreamSample& end, const TStreamSample& before) const {
    // Where the step that left the region would have landed.
    const TVector2 beyond = VecAdd(end.Pos, VecSub(end.Pos, before.Pos));
    float shift = 0;
    if (beyond.x > FSepGrid.BoxMax().x) shift = -FPeriodX;
    if (beyond.x < FSepGrid.BoxMin().x) shift = FPeriodX;
    if (shift == 0) return std::nullopt;
    const std::optional<TSeedPoint> seed = SeedAt(Vector2(beyond.x + shift, beyond.y));
    if (!seed || !FSepGrid.IsValidSeed(Vector2(seed->Pos.x, seed->Pos.y))) return std::nullopt;
    return seed;
}

bool TIntegrator::TraceFromSeed(const TSeedPoint& Seed) {
    if (!TraceBothHalves(Seed)) return false;
    if (FPeriodX == 0) return true;
    // Streamlines whose ends are still to be looked at, by number.
    std::vector<std::size_t> pending{FStreamlineCount - 1};
    for (int crossings = 0; !pending.empty() && crossings < kMaxSeamCrossings;) {
        const std::span<const TStreamSample> line = FStreamlines[pending.back()];
        pending.pop_back();
        if (line.size() < 2) continue;
        // Only an end whose half left the region goes on: its last step was
        // refused (tsRunning), or on the axis-aligned path it found no flow
        // beyond the last grid column (tsZeroVelocity).
        auto leaves = [](const TStreamSample& end) { return end.Status == tsRunning || end.Status == tsZeroVelocity; };
        std::optional<TSeedPoint> across[2];
        if (leaves(line.front())) across[0] = SeedAcrossPeriod(line.front(), line[1]);
        if (leaves(line.back())) across[1] = SeedAcrossPeriod(line.back(), line[line.size() - 2]);
        for (const std::optional<TSeedPoint>& seed : across) {
            if (!seed) continue;
            ++crossings;
            if (TraceBothHalves(*seed)) pending.push_back(FStreamlineCount - 1);
            if (FStop != TStop::None) return true;
        }
    }
    return true;
}

std::span<const TStreamSample> TIntegrator::Streamline(std::size_t n) const {
    if (n >= FStreamlineCount)
        throw EQuorvelError("There is no streamline " + std::to_string(n) + ": the engine holds " +
                            std::to_string(FStreamlineCount));
    return FStreamlines[n];
}

std::size_t TIntegrator::SampleCount(std::size_t Line) const { return FStreamlines[Line].size(); }

inline TVector2 TIntegrator::CandidatePosition(TVector2 Pos, TVector2 Dir) const {
    return VecAdd(Pos, VecScale(Dir, FSeedDistance));
}

std::optional<TSeedPoint> TIntegrator::MakeSeed(TVector2 Pos, TVector2 Dir, const TStreamSample& From) const {
    const TVector2 q = CandidatePosition(Pos, Dir);
    if (!FSepGrid.IsValidSeed(q)) return std::nullopt;
    if (FCells) {
        // A seed lies some cells away, and possibly across a boundary in
        // another part of the grid: it is looked up rather than walked to.
        (void)From;
        const TCellWalk found = FCells->Locate(q);
        if (found.Outcome != TWalkOutcome::Inside) return std::nullopt;
        return TSeedPoint{found.Cell.x, found.Cell.y, ToHomogeneous(q)};
    }
    const TPoint d{SignOfDifference(q.x, Pos.x), SignOfDifference(q.y, Pos.y)};
    const TPoint cell = FAxes ? FindCell(TAxesReader{FSampler, *FAxes}, q,
                                         TPoint{From.I, From.J}, d)
                              : FindCell(PointReader(), q, TPoint{From.I, From.J}, d);
    return TSeedPoint{cell.x, cell.y, ToHomogeneous(q)};
}

std::optional<TSeedPoint> TIntegrator::SeedAt(TVector2 P) const {
    if (FCells) {
        const TCellWalk found = FCells->Locate(P);
        if (found.Outcome != TWalkOutcome::Inside) return std::nullopt;
        return TSeedPoint{found.Cell.x, found.Cell.y, ToHomogeneous(P)};
    }
    const TPoint cell = LocateCell(P, FIndexMin, TPoint{1, 1});
    return TSeedPoint{cell.x, cell.y, ToHomogeneous(P)};
}

bool TIntegrator::SamePosition(TVector3 A, TVector3 B) {
    return std::fabs(static_cast<double>(A.x) - B.x) < kSamePositionTolerance &&
           std::fabs(static_cast<double>(A.y) - B.y) < kSamePositionTolerance;
}

bool TIntegrator::SameCell(const TSeedPoint& A, const TSeedPoint& B) { return A.I == B.I && A.J == B.J; }

bool TIntegrator::IsNewSeed(const TSeedPoint& Q) const {
    for (const TSeedPoint& rejected : FRejected) {
        if (SameCell(rejected, Q) && SamePosition(rejected.Pos, Q.Pos)) return false;
    }
    return true;
}

std::optional<TSeedPoint> TIntegrator::NewSeedBeside(const TStreamSample& Sample, TVector2 Direction) const {
    // Most candidates lie near a streamline already: refused here, before a
    // cell is looked for. A free one is tested again, with the same answer.
    if (!FSepGrid.IsValidSeed(CandidatePosition(Sample.Pos, Direction))) return std::nullopt;
    std::optional<TSeedPoint> candidate = MakeSeed(Sample.Pos, Direction, Sample);
    if (candidate && !IsNewSeed(*candidate)) candidate.reset();
    return candidate;
}

// The next candidate along streamline Line from sample K on, left side before
// right side. K stays at a sample whose left side gave the candidate, so that
// its right side is tried next time; the last two samples propose nothing.
std::optional<TSeedPoint> TIntegrator::NextCandidate(std::size_t Line, std::size_t& K) {
    while (K + 2 < SampleCount(Line)) {
        if (!KeepGoing()) return std::nullopt;
        const TStreamSample& sample = FStreamlines[Line][K];
        if (auto left = NewSeedBeside(sample, sample.Normal)) return left;
        auto right = NewSeedBeside(sample, VecNegate(sample.Normal));
        ++K;
        if (right) return right;
    }
    return std::nullopt;
}

double TIntegrator::EstimatedSamples() const {
    if (FSepGrid.IsEmpty()) return 0.0;
    return EstimatePlacementSamples(FSepGrid.BoxMin(), FSepGrid.BoxMax(), FSepGrid.DSep(), FDt);
}

bool TIntegrator::Checkpoint() {
    FWorkToCheckpoint = kCheckpointInterval;
    const std::size_t samples = FSepGrid.EntryCount();
    if (FControl != nullptr) {
        FControl->Publish(samples, static_cast<std::size_t>(std::min(FEstimate, 1e18)));
        if (FControl->IsCancelled()) FStop = TStop::Cancelled;
    }
    if (samples >= kPlacementSampleCap) FStop = TStop::Capped;
    return FStop == TStop::None;
}

void TIntegrator::CheckBudget() const {
    if (!FSepGrid.IsEmpty()) CheckPlacementBudget(FSepGrid.BoxMin(), FSepGrid.BoxMax(), FSepGrid.DSep(), FDt);
}

bool TIntegrator::ComputeStreamlines(const TSeedPoint& Seed, TPlacementControl* Control) {
    CheckBudget();
    return RunPlacement(Control, [&] { return PlaceFrom(Seed); });
}

bool TIntegrator::PlaceFurther(const TSeedPoint& Seed, TPlacementControl* Control) {
    return RunPlacement(Control, [&] { return PlaceFrom(Seed); });
}

bool TIntegrator::ComputeStreamlinesFrom(std::span<const TSeedPoint> Seeds, TPlacementControl* Control) {
    CheckBudget();
    return RunPlacement(Control, [&] { return PlaceFromAll(Seeds); });
}

template <class TPlace>
bool TIntegrator::RunPlacement(TPlacementControl* Control, TPlace place) {
    FControl = Control;
    FEstimate = EstimatedSamples();
    FWorkToCheckpoint = 1;  // publish the estimate and look at the flag at once
    if (!KeepGoing()) return false;
    const bool complete = place();
    if (FControl != nullptr) FControl->Publish(FSepGrid.EntryCount(), static_cast<std::size_t>(std::min(FEstimate, 1e18)));
    FControl = nullptr;
    if (FStop == TStop::Capped) throw EQuorvelError(PlacementCapMessage(FSepGrid.EntryCount()));
    return complete;
}

bool TIntegrator::PlaceFrom(const TSeedPoint& Seed) {
    const std::size_t first = FStreamlineCount;
    if (!TraceFromSeed(Seed)) return FStop == TStop::None;
    return ScanStreamlines(first);
}

bool TIntegrator::PlaceFromAll(std::span<const TSeedPoint> Seeds) {
    const std::size_t first = FStreamlineCount;
    for (const TSeedPoint& seed : Seeds) {
        if (!FSepGrid.IsValidSeed(Vector2(seed.Pos.x, seed.Pos.y))) continue;
        if (!TraceFromSeed(seed) && FStop != TStop::None) return false;
    }
    if (FStreamlineCount == first) return FStop == TStop::None;
    return ScanStreamlines(first);
}

bool TIntegrator::ScanStreamlines(std::size_t FirstLine) {
    // Streamlines are scanned first in, first out; new ones join the end.
    std::size_t line = FirstLine;
    std::size_t k = 0;
    for (;;) {
        const std::optional<TSeedPoint> candidate = NextCandidate(line, k);
        if (FStop != TStop::None) return false;
        if (candidate) {
            if (!TraceFromSeed(*candidate)) {
                if (FStop != TStop::None) return false;
                FRejected.push_back(*candidate);
            }
        } else if (line + 1 < FStreamlineCount) {
            ++line;
            k = 0;
        } else {
            return true;
        }
    }
}
