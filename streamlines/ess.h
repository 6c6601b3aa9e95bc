#pragma once
// The streamline engine: evenly spaced streamline placement over a rectangle
// of grid indices of one timestep.
//
// Three pieces work together:
//  - TDSepGrid, a uniform grid of square cells dSep wide over an axis-aligned
//    box in grid coordinates, answers "is a sample of some streamline near this
//    point?" by looking at the 3 x 3 cells around the point only;
//  - TIntegrator steps along the normalised velocity (one step is exactly |dt|
//    long in grid coordinates, whatever the speed), keeping track of the grid
//    cell of the moving position without searching;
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
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dataset/axes.h"
#include "dataset/cells.h"
#include "dataset/vis.h"
#include "geometry/matrix.h"
#include "streamlines/control.h"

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

// One recorded point of the separation grid: the number of the streamline
// that recorded it (0 for the first streamline of a run) and the point.
struct TSepEntry {
    int32_t Id = 0;
    TVector2 Pos;
};

// Contiguous runs of plain values carved out of a few large chunks. A run
// never moves once handed out and growing the store copies nothing, so memory
// is written once; chunks double in size up to kLargestChunk values (a larger
// request gets a chunk of its own). Values are left uninitialised. Reset
// forgets every run but keeps the chunks, which the next runs are carved from
// again: a store that serves placement after placement faults its memory in
// once, not once per placement.
template <class T>
class TChunkStore {
public:
    static constexpr std::size_t kFirstChunk = 4096;
    static constexpr std::size_t kLargestChunk = std::size_t{1} << 20;

    T* Allocate(std::size_t count) {
        if (count > FFree) NextChunk(count);
        T* run = FNext;
        FNext += count;
        FFree -= count;
        return run;
    }
    void Reset() {
        FInUse = 0;
        FNext = nullptr;
        FFree = 0;
    }
    std::size_t CapacityBytes() const {
        std::size_t values = 0;
        for (const TChunk& chunk : FChunks) values += chunk.Size;
        return values * sizeof(T);
    }

private:
    struct TChunk {
        std::unique_ptr<T[]> Values;
        std::size_t Size = 0;
    };
    void NextChunk(std::size_t count) {
        // Kept chunks first, in order; one too small for the request is passed over.
        while (FInUse < FChunks.size()) {
            TChunk& kept = FChunks[FInUse++];
            if (kept.Size >= count) return Use(kept);
        }
        FChunkSize = FChunks.empty() ? kFirstChunk : std::min(FChunkSize * 2, kLargestChunk);
        const std::size_t size = std::max(count, FChunkSize);
        FChunks.push_back({std::make_unique_for_overwrite<T[]>(size), size});
        FInUse = FChunks.size();
        Use(FChunks.back());
    }
    void Use(TChunk& chunk) {
        FNext = chunk.Values.get();
        FFree = chunk.Size;
    }

    std::vector<TChunk> FChunks;
    std::size_t FInUse = 0;  // chunks handed out since the last Reset
    T* FNext = nullptr;
    std::size_t FFree = 0;
    std::size_t FChunkSize = 0;
};

// Uniform grid of square cells, each dSep wide, over the box [BoxMin, BoxMax]
// (grid coordinates, all bounds inclusive). Every recorded point is kept with
// the number of its streamline; entries are never removed or moved.
//
// Two tests: the tracing test (TryInsert) fails when a point of another
// streamline lies within dSep * dTest and records the point when it passes;
// the seed test (IsValidSeed) fails when a point of any streamline lies within
// dSep and records nothing. A point at exactly the threshold distance blocks.
//
// A box with max below min in x or y (an empty working region), a NaN corner
// or a negative dSep gives a grid that contains no point: one cell, every test
// false. dSep = 0 raises the division-by-zero error; a dSep so small that the
// box would need more than kMaxSeparationCells cells raises an error too.
//
// Both tests keep what they found for the next call (the entries near the
// traced streamline, the entries that blocked recent seeds), even the const
// seed test: a grid serves one caller at a time.
class TDSepGrid {
public:
    static constexpr std::size_t kMaxSeparationCells = std::size_t{1} << 23;

    enum class TThreshold { Seed, Tracing };

    TDSepGrid(TVector3 MinCorner, float DSep, float DTest, TVector3 MaxCorner);

    // The grid's buffers, to be handed on to the next grid of the same kind
    // (see TPlacementMemory) so that it need not allocate them again.
    struct TMemory;
    TDSepGrid(TVector3 MinCorner, float DSep, float DTest, TVector3 MaxCorner, TMemory&& Reuse);
    // Moves the buffers out; the grid is empty of cells afterwards and must
    // not be used again.
    TMemory ReleaseMemory();
    // Cells point into the grid's own store: it moves, it is not copied.
    TDSepGrid(const TDSepGrid&) = delete;
    TDSepGrid& operator=(const TDSepGrid&) = delete;
    TDSepGrid(TDSepGrid&&) = default;
    TDSepGrid& operator=(TDSepGrid&&) = default;

    // The columns and rows a grid over [BoxMin, BoxMax] needs when 1 / dSep
    // rounds to InvDSep: each extent times InvDSep, truncated, plus one.
    struct TCellCounts {
        double Columns = 1, Rows = 1;
    };
    static TCellCounts CountCells(float InvDSep, TVector2 BoxMin, TVector2 BoxMax);
    // Why such a grid cannot be made: more than kMaxSeparationCells cells,
    // said with DSep; nothing when it fits.
    static std::optional<std::string> TooManyCells(float DSep, const TCellCounts& Counts);

    // True when P lies in the box, bounds included; a NaN coordinate is outside.
    bool Contains(TVector2 P) const;
    // (column, row) of a point that Contains accepts; always a valid cell then.
    TPoint CellOf(TVector2 P) const;
    // False when an entry of a streamline other than Id lies within the chosen
    // threshold of P in the 3 x 3 cells around Cell (rows, then columns, each
    // from low to high). Id -1 skips no entry.
    bool IsFree(int32_t Id, TVector2 P, TPoint Cell, TThreshold Threshold) const;
    // The tracing test; records P for streamline Id (0 or more) when it passes.
    bool TryInsert(int32_t Id, TVector2 P);
    // The seed test; records nothing.
    bool IsValidSeed(TVector2 P) const;

    float DSep() const { return FDSep; }
    float InvDSep() const { return FInvDSep; }
    float DTest() const { return FDTest; }
    float SepDistSqr() const { return FSepDistSqr; }
    float TestDistSqr() const { return FTestDistSqr; }
    TVector2 BoxMin() const { return FBoxMin; }
    TVector2 BoxMax() const { return FBoxMax; }
    uint32_t Columns() const { return FColumns; }
    uint32_t Rows() const { return FRows; }
    // True when the box contains no point (inverted or NaN box, negative dSep).
    bool IsEmpty() const { return FEmpty; }
    // Number of points recorded so far.
    std::size_t EntryCount() const { return FEntryCount; }
    // Bytes of memory the grid holds (cells, entries, buffers).
    std::size_t MemoryBytes() const;
    // The entries of one cell in insertion order; empty for a cell outside the grid.
    std::span<const TSepEntry> CellEntries(TPoint Cell) const;

private:
    // The entries of one cell: a block of Capacity(Count) slots from FStore,
    // Capacity(n) = max(kFirstBlock, bit_ceil(n)). A full block is copied to
    // one twice its size and goes back to FSpareBlocks for another cell, so
    // each cell's entries stay contiguous without one allocation per entry.
    // Entries RunStart .. Count - 1 all belong to the streamline that recorded
    // the last entry. The engine records streamline after streamline, so a
    // growing streamline's own entries form that run in every cell it crossed;
    // the tracing test skips them anyway and need not look at them.
    struct TSepCell {
        TSepEntry* Entries = nullptr;
        uint32_t Count = 0;
        uint32_t RunStart = 0;
    };
    static constexpr uint32_t kFirstBlock = 4;
    static constexpr int kBlockSizes = 33;  // capacities 2^0 .. 2^32

    // Cells FirstColumn .. LastColumn x FirstRow .. LastRow, all inside the grid.
    struct TBlock {
        uint32_t FirstColumn, LastColumn, FirstRow, LastRow;
        bool operator==(const TBlock&) const = default;
    };
    // Positions of entries, x and y apart, padded with NaN (which never
    // blocks) to a whole number of kScanLanes so that a scan runs in fixed
    // groups.
    struct TPositions {
        static constexpr std::size_t kScanLanes = 8;
        std::vector<float> X, Y;
        void Clear() { X.clear(), Y.clear(); }
        void Add(TVector2 P) { X.push_back(P.x), Y.push_back(P.y); }
        void Pad();
        // True when a position lies within Limit (a squared distance, as
        // VecDistSqr measures it) of P.
        bool AnyWithin(TVector2 P, float Limit) const;
    };

    TSepEntry* NewBlock(std::size_t Capacity);
    void SetupCells();
    // The cells around (U, V) (cell coordinates of a point in the box) that a
    // test reaching Reach cells can find an entry in.
    TBlock BlockAround(double U, double V, double Reach) const;
    bool CellIsFree(const TSepCell& Cell, int32_t Id, TVector2 P, float Limit) const;
    // The seed test over Block, the cell (Column, Row) first: true when an
    // entry blocks, which is then kept in FSeedBlockers.
    bool FindSeedBlocker(const TBlock& Block, uint32_t Column, uint32_t Row, TVector2 P) const;
    bool CellHasSeedBlocker(uint32_t Column, uint32_t Row, TVector2 P) const;
    // True when a remembered blocker lies in the 3 x 3 block around
    // (Column, Row) and within dSep of P.
    bool KnownSeedBlocker(uint32_t Column, uint32_t Row, TVector2 P) const;
    void Append(TSepCell& Cell, TSepEntry Entry);

    float FDSep = 0;
    float FInvDSep = 0;
    float FDTest = 0;
    float FSepDistSqr = 0;
    float FTestDistSqr = 0;
    TVector2 FBoxMin;
    TVector2 FBoxMax;
    uint32_t FColumns = 1;
    uint32_t FRows = 1;
    bool FEmpty = false;
    double FSeedReach = 0;     // how far, in cells, the seed test can find an entry
    double FTracingReach = 0;  // the same for the tracing test
    std::size_t FEntryCount = 0;
    std::vector<TSepCell> FCells;  // FColumns * FRows cells, row after row
    TChunkStore<TSepEntry> FStore;  // the cells' blocks
    std::array<std::vector<TSepEntry*>, kBlockSizes> FSpareBlocks;  // outgrown blocks by log2 capacity
    // The entries that blocked the latest seed tests, with their cells.
    // Candidates come in two runs along a streamline, one on either side, and
    // the entry that blocked one candidate usually blocks the next on its
    // side, so these are tried before any cell is scanned; entries never
    // move, so each stays an entry of its cell. A new blocker replaces the
    // one that served longer ago.
    struct TSeedBlocker {
        TVector2 Pos;
        uint32_t Column = 0;
        uint32_t Row = 0;
        bool Valid = false;
    };
    static constexpr std::size_t kSeedBlockers = 2;
    mutable std::array<TSeedBlocker, kSeedBlockers> FSeedBlockers;
    mutable std::size_t FLatestBlocker = 0;
    // What the tracing test of streamline Id scans in Block: the entries of
    // other streamlines there. While a streamline is traced only its own
    // entries are recorded, so the copy stays complete until an entry of
    // another streamline arrives (which clears Valid) or the block changes.
    struct TTracingNeighbours {
        bool Valid = false;
        int32_t Id = 0;
        TBlock Block{};
        TPositions Others;
    };
    TTracingNeighbours FNeighbours;
    void GatherNeighbours(int32_t Id, const TBlock& Block);

public:
    struct TMemory {
        std::vector<TSepCell> Cells;
        TChunkStore<TSepEntry> Store;
        std::array<std::vector<TSepEntry*>, kBlockSizes> SpareBlocks;
        TPositions Others;
        std::size_t CapacityBytes() const;
    };
};

// The buffers one placement fills: its samples, its separation grid and its
// half-streamlines. A window draws frame after frame, each with a new
// placement of about the same size; handing the buffers of the last one to
// the next spares it the allocation and, above all, the page faults of
// writing fresh memory.
struct TPlacementMemory {
    TChunkStore<TStreamSample> Samples;
    std::vector<std::span<const TStreamSample>> Streamlines;
    std::vector<TSeedPoint> Rejected;
    std::vector<TStreamSample> Forward, Backward;
    TDSepGrid::TMemory SepGrid;
    std::size_t CapacityBytes() const;
};

// Placement memory kept between the placements of one window (or of one
// series of frames). An engine takes a memory when it is built and gives it
// back when it is destroyed, so two engines alive at once (a kept placement
// and the next one) never share one. A pool keeps at most kKeptMemories,
// none larger than kLargestKeptBytes: one huge placement does not pin its
// memory for good.
class TPlacementMemoryPool {
public:
    static constexpr std::size_t kKeptMemories = 2;
    static constexpr std::size_t kLargestKeptBytes = std::size_t{256} << 20;

    // A kept memory, or an empty one when none is kept. Safe from any thread.
    TPlacementMemory Take();
    void GiveBack(TPlacementMemory&& Memory);
    std::size_t KeptCount() const;

private:
    mutable std::mutex FLock;
    std::vector<TPlacementMemory> FKept;  // guarded by FLock
};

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

// A half-streamline: the samples of one trace from the seed outwards.
using THalfStreamline = std::vector<TStreamSample>;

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
// (I, J) is then the base grid point of the cell that holds it. Euler steps
// for TEulerIntegrator, midpoint steps for every other class.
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

    // One integration step of signed length H from Pos, sampling the field in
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
    // The pieces of a step, defined inline in streamlines/stepping.h for the
    // engine's own sources. Each reads the grid through a reader: the
    // grid's points (TPointReader) or the grid's axes (TAxesReader), which
    // give the same coordinates.
    struct TPointReader;
    struct TAxesReader;
    // Velocity at P interpolated over the cell of base grid point (I, J)
    // spanned towards Dir; a zero component of Dir collapses the cell.
    template <class TReader>
    inline TVector2 CellVelocity(const TReader& Reader, int32_t I, int32_t J, TPoint Dir, TVector2 P) const;
    // LocateCell.
    template <class TReader>
    inline TPoint FindCell(const TReader& Reader, TVector2 P, TPoint Start, TPoint Dir) const;
    TPointReader PointReader() const;
    // P + Direction * H, raising the overflow error instead of an infinity.
    static inline TVector2 MoveAlong(TVector2 P, TVector2 Direction, float H);

private:
    struct TTraceState;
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
    // The tracing loop, with the step of the engine's own class called
    // directly (TStepper::Advance) or through Step for any other subclass.
    template <class TReader, class TStepper>
    void TraceSteps(const TReader& Reader, const TStepper& Stepper, TTraceState& State, float H, THalfStreamline& Half);
    // TraceSteps with the step of this engine's class.
    template <class TReader>
    void TraceWith(const TReader& Reader, TTraceState& State, float H, THalfStreamline& Half);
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

// Explicit Euler step along the normalised field.
class TEulerIntegrator : public TIntegrator {
public:
    using TIntegrator::TIntegrator;
    TTraceStatus Step(const TSeedPoint& Cell, TPoint Dir, float H, TVector2& Vel,
                      TVector2& Pos) const override;

private:
    friend class TIntegrator;
    // Step itself, inline in streamlines/stepping.h.
    template <class TReader>
    inline TTraceStatus Advance(const TReader& Reader, const TSeedPoint& Cell, TPoint Dir, float H,
                                TVector2& Vel, TVector2& Pos) const;
};

// Second-order (midpoint) Runge-Kutta step along the normalised field.
class TRungeKutta2Integrator : public TIntegrator {
public:
    using TIntegrator::TIntegrator;
    TTraceStatus Step(const TSeedPoint& Cell, TPoint Dir, float H, TVector2& Vel,
                      TVector2& Pos) const override;

private:
    friend class TIntegrator;
    // Step itself, inline in streamlines/stepping.h.
    template <class TReader>
    inline TTraceStatus Advance(const TReader& Reader, const TSeedPoint& Cell, TPoint Dir, float H,
                                TVector2& Vel, TVector2& Pos) const;
};
