#pragma once
// The streamline engine: evenly spaced streamline placement over a rectangle
// of grid indices of one timestep.
//
// Three pieces work together:
//  - TDSepGrid (streamlines/sepgrid.h), a uniform grid of square cells dSep
//    wide over an axis-aligned box in grid coordinates, answers "is a sample
//    of some streamline near this point?" by looking at the 3 x 3 cells
//    around the point only;
//  - TIntegrator steps along the normalised velocity with its step scheme
//    (streamlines/stepscheme.h; one step is exactly |dt| long in grid
//    coordinates, whatever the speed), keeping track of the grid cell of the
//    moving position without searching;
//  - ComputeStreamlines traces a first streamline from a seed in both
//    directions, then proposes seeds 1.125 dSep to the left and right of every
//    sample and traces every free one, streamline after streamline.
//
// All positions are grid coordinates (the coordinates stored in the grid
// file); cells of the separation grid are (column, row) pairs; grid indices
// are (I, J) pairs. The engine is plain C++ and runs synchronously.
//
// On a grid whose x depends on i alone and y on j alone, the cell of a
// moving position is found by walking along I by x and along J by y, and the
// velocity is weighted by distances along rows and columns. On any other grid
// that walk and that weighting are wrong, so the engine is then handed the
// grid's cells (dataset/cells.h): a position is found by walking from its
// current cell to the neighbour across the edge it lies beyond, the velocity
// is interpolated through the cell's inverse bilinear map, and a trace that
// leaves the grid (or enters a cell without data) ends there.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dataset/axes.h"
#include "dataset/cells.h"
#include "dataset/vis.h"
#include "geometry/matrix.h"
#include "streamlines/chunkstore.h"
#include "streamlines/control.h"
#include "streamlines/memory.h"
#include "streamlines/sepgrid.h"
#include "streamlines/stepscheme.h"
#include "streamlines/tracesample.h"

// What an engine can share with others: the grid's cells (a grid that is not
// axis-aligned rectilinear), the grid's axes (one that is), both built once
// per grid, and a pool of placement memory. Each may be null.
struct TEngineShares {
    std::shared_ptr<const TGridCells> Cells;
    std::shared_ptr<const TGridAxes> Axes;
    std::shared_ptr<TPlacementMemoryPool> Memory;
    // The grid's period in x (a global longitude grid whose last column is
    // its first a period east, dataset/longitudewrap.h); 0 for none.
    float PeriodX = 0;
};

// The streamline engine for one placement run over one timestep. It holds a
// copy of the grid description (sharing its points), a share of the timestep
// values, the working region of grid indices (inclusive), the step length dt
// (grid-coordinate units; a negative dt traces against the flow), its
// separation grid, the streamlines placed so far and the seed candidates that
// started none. ComputeStreamlines is called once; the streamlines are then
// read with StreamlineCount and Streamline.
//
// Every half-streamline ends: when its next position leaves the separation
// grid's box or comes within dSep * dTest of another streamline (tsRunning on
// its last sample), when the field vanishes (tsZeroVelocity), when it has
// turned by pi (tsTurned), or when it makes no progress (tsStalled: a step
// back to one of the last two positions, a progress window's steps that got
// nowhere, or StepLimit samples). None of these lets a half pile up samples
// in one place, where every neighbouring trace would scan them again.
//
// The working region is intersected with the grid's index range; a region
// that is empty in either index places nothing.
//
// With Cells (the cells of Grid, shared), positions are located in the cells
// and the velocity is interpolated inside them; the separation grid's box is
// then the bounding box of the working region's grid points, a seed counts
// only where a cell holds it, and a half also ends, with tsRunning on its
// last sample, when a step would take it out of every cell. The sample's
// (I, J) is then the base grid point of the cell that holds it.
//
// TIntegrator holds all of this and the results; the step scheme comes with
// TStreamlineEngine below, so that whoever only reads a placement holds a
// TIntegrator whatever its scheme.
class TIntegrator {
public:
    // A half-streamline may hold kStepLimitPerimeters box perimeters' worth of
    // steps, plus kStepLimitAllowance, before it counts as stalled.
    static constexpr double kStepLimitPerimeters = 8.0;
    static constexpr double kStepLimitAllowance = 1024.0;
    // Every ProgressWindow() steps a half must have got at least
    // kLeastProgress of the way it walked away from where it was a window
    // before. A window walks kProgressWindowSeparations * dSep, and at least
    // kLeastProgressWindow steps. A smooth trace gets much further: along a
    // circle the turning test ends it first, and only a trace that swings to
    // and fro on a scale below dSep, such as one that nearly reverses at
    // every step, falls short.
    static constexpr double kProgressWindowSeparations = 2.0;
    static constexpr std::size_t kLeastProgressWindow = 8;
    static constexpr double kLeastProgress = 0.25;

    TIntegrator(const TGridData& Grid, const TDataSet& Data, TPoint IndexMin, TPoint IndexMax,
                float Dt, float DSep, float DTest, std::shared_ptr<const TGridCells> Cells = nullptr);
    // With the grid's axes (an axis-aligned rectilinear grid, no cells) the
    // steps read the coordinates of grid points from them, with the same
    // values; with a memory pool the engine's buffers come from the pool and
    // go back to it when the engine is destroyed.
    TIntegrator(const TGridData& Grid, const TDataSet& Data, TPoint IndexMin, TPoint IndexMax,
                float Dt, float DSep, float DTest, TEngineShares Shares);
    virtual ~TIntegrator();
    TIntegrator(const TIntegrator&) = delete;
    TIntegrator& operator=(const TIntegrator&) = delete;

    // One step of the engine's scheme, of signed length H from Pos, reading
    // the grid's points and sampling the field in
    // the cell of Cell's base grid point spanned towards Dir. Vel receives the
    // unit direction of the move, Pos the new position. tsRunning or
    // tsZeroVelocity. A step that overflows the float range raises an error.
    virtual TTraceStatus Step(const TSeedPoint& Cell, TPoint Dir, float H, TVector2& Vel,
                              TVector2& Pos) const = 0;

    static bool InIndexRange(int32_t V, int32_t Lo, int32_t Hi) { return Lo <= V && V <= Hi; }
    // The base grid point of P, walked from Start along Dir (first along I,
    // then along J) while P lies strictly beyond the next grid point; never
    // leaves the working region and never moves against Dir.
    TPoint LocateCell(TVector2 P, TPoint Start, TPoint Dir) const;

    // Places the streamlines, starting from Seed (I, J: a grid point near the
    // seed; Pos: the seed position). Nothing is placed for a seed outside the
    // working region or the separation grid's box, or where the field vanishes.
    //
    // A placement whose estimate (EstimatePlacementSamples) exceeds the
    // budget is refused with an error before it starts; one that reaches
    // kPlacementSampleCap samples is stopped with an error. Every
    // kCheckpointInterval samples traced or scanned, the placement publishes
    // its progress to Control and looks at its cancel flag; when it is set,
    // the streamline being traced is dropped and the result is false. The
    // result is true when the placement is complete. Either way the
    // streamlines completed so far stay in the engine.
    bool ComputeStreamlines(const TSeedPoint& Seed, TPlacementControl* Control = nullptr);
    // After ComputeStreamlines, grows a further placement from Seed in the
    // room the streamlines so far left, as ComputeStreamlines grows its
    // first: for a first streamline too short to seed any other. Scans only
    // the streamlines it adds; the same result and errors.
    bool PlaceFurther(const TSeedPoint& Seed, TPlacementControl* Control = nullptr);

    // The same placement from several seeds, as an animation re-seeds a frame
    // from the streamlines of the one before: every seed still free (farther
    // than dSep from the streamlines traced before it, inside the box) in
    // turn starts a streamline, then every streamline is scanned for
    // candidates as ComputeStreamlines scans them. Traced again on the same
    // timestep from the Seeds() of a placement, it gives that placement.
    bool ComputeStreamlinesFrom(std::span<const TSeedPoint> Seeds, TPlacementControl* Control = nullptr);
    static constexpr std::size_t kCheckpointInterval = 4096;
    // The estimate of samples for this engine's box, dSep and dt.
    double EstimatedSamples() const;

    // Number of streamlines placed (FStreamlineCount).
    std::size_t StreamlineCount() const { return FStreamlineCount; }
    // Streamline n, in creation order, from the far end of its backward half
    // through the seed to the far end of its forward half. Raises an error
    // for n >= StreamlineCount().
    std::span<const TStreamSample> Streamline(std::size_t n) const;
    // Seed candidates that started no streamline, in the order they failed.
    const std::vector<TSeedPoint>& Rejected() const { return FRejected; }
    // The seed of every streamline TraceFromSeed appended, in creation order.
    const std::vector<TSeedPoint>& Seeds() const { return FSeeds; }
    // Bytes of memory the engine's buffers hold: samples, separation grid,
    // half-streamlines and lists. They only grow during a placement, so
    // after it this is its peak.
    std::size_t MemoryBytes() const;

    // The building blocks of ComputeStreamlines.
    // One half-streamline from Seed with steps of signed length H (+dt or
    // -dt), recorded in the separation grid under the number of the streamline
    // being built (StreamlineCount()).
    THalfStreamline Trace(const TSeedPoint& Seed, float H);
    void Trace(const TSeedPoint& Seed, float H, THalfStreamline& Half);
    // Appends the streamline made of Backward (reversed) and Forward, the
    // seed once; false (and nothing appended) when both are empty.
    bool JoinHalves(const THalfStreamline& Forward, const THalfStreamline& Backward);
    // Traces both halves from Seed and joins them. On a grid with a period
    // in x whose whole width is the working region, a streamline that leaves
    // through the east or the west edge goes on as further streamlines from
    // where its next step lands, a period back (at most kMaxSeamCrossings).
    bool TraceFromSeed(const TSeedPoint& Seed);
    static constexpr int kMaxSeamCrossings = 64;
    // The candidate SeedDistance() from Pos along the unit vector Dir, with its
    // base grid point walked from From's; none when the seed test refuses it.
    std::optional<TSeedPoint> MakeSeed(TVector2 Pos, TVector2 Dir, const TStreamSample& From) const;
    // False when Q matches a rejected candidate by cell and position.
    bool IsNewSeed(const TSeedPoint& Q) const;
    static bool SamePosition(TVector3 A, TVector3 B);
    static bool SameCell(const TSeedPoint& A, const TSeedPoint& B);

    const TGridData& Grid() const { return FGrid; }
    const TDataSet& Data() const { return FData; }
    // The cells the engine samples in; null on the axis-aligned path.
    const TGridCells* Cells() const { return FCells.get(); }
    // The seed at P with the base grid point of the cell that holds it:
    // through the cells when the engine has them, else walked from the
    // working region's first grid point; none when no cell holds P.
    std::optional<TSeedPoint> SeedAt(TVector2 P) const;
    TPoint IndexMin() const { return FIndexMin; }
    TPoint IndexMax() const { return FIndexMax; }
    float Dt() const { return FDt; }
    const TDSepGrid& SepGrid() const { return FSepGrid; }
    // Most samples a half-streamline may hold before it ends with tsStalled:
    // kStepLimitPerimeters * (perimeter of the separation grid's box) / |dt|
    // + kStepLimitAllowance, unbounded for dt = 0 (a step that does not move
    // ends the half at once then).
    std::size_t StepLimit() const { return FStepLimit; }
    // Distance of a seed candidate from the sample it is proposed beside:
    // 1.125 dSep, rounded to float.
    float SeedDistance() const { return FSeedDistance; }
    // Steps between two checks of a half's progress; unbounded (no check)
    // for dt = 0 and for a window beyond the size range.
    std::size_t ProgressWindow() const { return FProgressWindow; }

protected:
    struct TTraceState;
    // One half-streamline traced from State with the engine's step scheme
    // (TraceHalfWith), into Half.
    virtual void TraceHalf(TTraceState& State, float H, THalfStreamline& Half) = 0;
    // The tracing loop with the steps of TScheme, on the grid's cells, axes
    // or points, whichever the engine has.
    template <class TScheme>
    void TraceHalfWith(TTraceState& State, float H, THalfStreamline& Half);
    // Both halves of a streamline into FForward and FBackward, from Forward
    // and Backward (alike at the start), with the engine's step scheme
    // (TraceHalvesWith): the same samples and the same separation grid as
    // the forward half traced before the backward one.
    virtual void TraceHalves(TTraceState& Forward, TTraceState& Backward) = 0;
    template <class TScheme>
    void TraceHalvesWith(TTraceState& Forward, TTraceState& Backward);
    // One step of TScheme read through the grid's points, as Step takes it.
    template <class TScheme>
    TTraceStatus StepWith(const TSeedPoint& Cell, TPoint Dir, float H, TVector2& Vel, TVector2& Pos) const;

    // The pieces of a step, defined inline in streamlines/stepping.h for the
    // engine's own sources. Each reads the grid through a reader: the
    // grid's points (TPointReader) or the grid's axes (TAxesReader), which
    // give the same coordinates; a TStepField hands a step scheme the
    // velocity and the cell walk through one reader.
    struct TPointReader;
    struct TAxesReader;
    template <class TReader>
    struct TStepField;
    // Velocity at P interpolated over the cell of base grid point (I, J)
    // spanned towards Dir, whose components are each -1, 0 or +1 (signs of
    // differences, as every step takes them); a zero component collapses
    // the cell.
    template <class TReader>
    inline TVector2 CellVelocity(const TReader& Reader, int32_t I, int32_t J, TPoint Dir, TVector2 P) const;
    // LocateCell.
    template <class TReader>
    inline TPoint FindCell(const TReader& Reader, TVector2 P, TPoint Start, TPoint Dir) const;
    TPointReader PointReader() const;

private:
    // The separation grid's box, worked out once before the members that depend on it.
    struct TWorkingBox {
        TVector3 Low, High;
    };
    TIntegrator(const TGridData& Grid, const TDataSet& Data, TPoint IndexMin, TPoint IndexMax, float Dt,
                float DSep, float DTest, TEngineShares Shares, const TWorkingBox& Box, TPlacementMemory&& Memory);

    TTraceState StartTrace(const TSeedPoint& Seed) const;
    inline TStreamSample* RecordSample(const TTraceState& State, THalfStreamline& Half);
    // True when the step just taken from the last sample of Half stalls the
    // half (see tsStalled); counts the steps towards the next progress check.
    bool MakesNoProgress(TTraceState& State, const THalfStreamline& Half) const;
    // The tracing loop on the axis-aligned path, each step one of TScheme.
    template <class TScheme, class TReader>
    void TraceSteps(const TReader& Reader, TTraceState& State, float H, THalfStreamline& Half);
    // The sample at State.P appended to Half, with everything but its status.
    inline TStreamSample& AppendSample(const TTraceState& State, THalfStreamline& Half) const;
    // The step from Sample, the last of Half, and its outcome.
    template <class TScheme, class TReader>
    void StepFrom(const TStepField<TReader>& Field, TTraceState& State, float H, const THalfStreamline& Half,
                  TStreamSample& Sample) const;
    // What follows a step that moved State to State.P along State.N: the
    // tests that end a half, the new cell, the status of Sample.
    template <class TReader>
    void FinishStep(const TReader& Reader, TTraceState& State, float H, const THalfStreamline& Half,
                    TStreamSample& Sample) const;
    // The backward half traced while the forward half is still going: its
    // samples are tested now, and recorded in the separation grid, counted
    // towards the checkpoints, only once the forward half is done, in the
    // order they came (RecordAhead).
    struct THalfAhead;
    // One step of either half, side by side: the forward half's sample
    // recorded, the backward half's tested; each flag turns false when its
    // half ends.
    template <class TScheme, class TReader>
    void StepSideBySide(const TStepField<TReader>& Field, TTraceState& Forward, TTraceState& Backward,
                        THalfAhead& Ahead, bool& ForwardGoes, bool& BackwardGoes);
    // Records the samples of Half traced ahead, as TraceSteps would have
    // recorded them; false when the placement must stop. Raises the error
    // that ended the half, if one did.
    bool RecordAhead(int32_t Id, const THalfStreamline& Half, const THalfAhead& Ahead);
    // Both halves on the axis-aligned path, their steps taken side by side.
    template <class TScheme, class TReader>
    void TraceStepsSideBySide(const TReader& Reader, TTraceState& Forward, TTraceState& Backward);
    // The placement through the grid's cells (see the class comment).
    struct TCellStep;
    void TraceInCells(TTraceState& State, float H, bool Midpoint, THalfStreamline& Half);
    TCellWalk FindInCells(TPoint From, TVector2 P) const;
    // Normalised velocity at cell coordinates Local of Cell, which lie at
    // position P; (0, 0) without data.
    TVector2 CellsVelocity(TPoint Cell, TVector2 Local, TVector2 P) const;
    TCellStep StepInCells(const TTraceState& State, float H, bool Midpoint) const;
    void PrefetchCellsAhead(const TTraceState& State, float H) const;
    template <class TReader>
    inline int32_t WalkAlongI(const TReader& Reader, float X, TPoint From, int32_t Direction) const;
    template <class TReader>
    inline int32_t WalkAlongJ(const TReader& Reader, float Y, TPoint From, int32_t Direction) const;
    // Where MakeSeed proposes a candidate.
    TVector2 CandidatePosition(TVector2 Pos, TVector2 Dir) const;
    std::optional<TSeedPoint> NewSeedBeside(const TStreamSample& Sample, TVector2 Direction) const;
    std::optional<TSeedPoint> NextCandidate(std::size_t Line, std::size_t& K);
    // Counts one sample traced or scanned; false when the placement must
    // stop (FStop says why).
    bool KeepGoing() { return --FWorkToCheckpoint > 0 || Checkpoint(); }
    bool Checkpoint();
    // One streamline traced from Seed: both halves, joined.
    bool TraceBothHalves(const TSeedPoint& Seed);
    // The seed a period away from where the step beyond end, coming from
    // before, lands, when that lies beyond the east or the west edge.
    std::optional<TSeedPoint> SeedAcrossPeriod(const TStreamSample& end, const TStreamSample& before) const;
    // The placement's budget for the box and dt; raises when it is exceeded.
    void CheckBudget() const;
    // The placement grown from Seed; false when stopped.
    bool PlaceFrom(const TSeedPoint& Seed);
    bool PlaceFromAll(std::span<const TSeedPoint> Seeds);
    // The scan for candidates over the streamlines from FirstLine on, first
    // in, first out; streamlines it traces join the end.
    bool ScanStreamlines(std::size_t FirstLine);
    // Runs place under Control with the progress published.
    template <class TPlace>
    bool RunPlacement(TPlacementControl* Control, TPlace place);
    std::size_t SampleCount(std::size_t Line) const;

    TGridData FGrid;
    TDataSet FData;
    TFieldSampler FSampler;  // reads FGrid and FData
    std::shared_ptr<const TGridCells> FCells;  // null on the axis-aligned path
    std::optional<TCellField> FCellField;      // with FCells
    std::shared_ptr<const TGridAxes> FAxes;    // null without axes, or with cells
    std::shared_ptr<TPlacementMemoryPool> FMemoryPool;  // where the buffers go back to; may be null
    TPoint FIndexMin;
    TPoint FIndexMax;
    float FDt = 0;
    TDSepGrid FSepGrid;
    std::size_t FStepLimit = 0;
    std::size_t FProgressWindow = 0;
    double FLeastProgressSqr = 0;  // squared distance a window must at least get
    float FSeedDistance = 0;
    std::size_t FStreamlineCount = 0;
    // The streamlines in creation order, each a run of samples in FSamples.
    std::vector<std::span<const TStreamSample>> FStreamlines;
    TChunkStore<TStreamSample> FSamples;
    std::vector<TSeedPoint> FRejected;
    std::vector<TSeedPoint> FSeeds;  // see Seeds()
    THalfStreamline FForward;   // reused buffers of TraceFromSeed
    THalfStreamline FBackward;
    // The steering of a running placement.
    enum class TStop { None, Cancelled, Capped };
    TPlacementControl* FControl = nullptr;
    std::size_t FWorkToCheckpoint = kCheckpointInterval;
    double FEstimate = 0;
    TStop FStop = TStop::None;
    float FPeriodX = 0;  // see TEngineShares; 0 unless the region spans the period
};

// The placement engine with step scheme TStepScheme (streamlines/stepscheme.h):
// the scheme is a type, not a subclass, so that the tracing loop calls its
// step directly, inline, once per step.
template <class TStepScheme>
class TStreamlineEngine final : public TIntegrator {
public:
    using TIntegrator::TIntegrator;
    TTraceStatus Step(const TSeedPoint& Cell, TPoint Dir, float H, TVector2& Vel,
                      TVector2& Pos) const override;

private:
    void TraceHalf(TTraceState& State, float H, THalfStreamline& Half) override;
    void TraceHalves(TTraceState& Forward, TTraceState& Backward) override;
};

// The engine's two schemes are built once, with the engine's sources.
extern template class TStreamlineEngine<TEulerStep>;
extern template class TStreamlineEngine<TMidpointStep>;

// Explicit Euler steps along the normalised field.
using TEulerIntegrator = TStreamlineEngine<TEulerStep>;
// Second-order (midpoint) Runge-Kutta steps along the normalised field.
using TRungeKutta2Integrator = TStreamlineEngine<TMidpointStep>;
