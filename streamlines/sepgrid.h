#pragma once
// The separation grid of the streamline engine: which recorded streamline
// samples lie near a point. Positions are grid coordinates; cells of the
// separation grid are (column, row) pairs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geometry/matrix.h"
#include "streamlines/chunkstore.h"

// One recorded point of the separation grid: the number of the streamline
// that recorded it (0 for the first streamline of a run) and the point.
struct TSepEntry {
    int32_t Id = 0;
    TVector2 Pos;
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
    // The two halves of a streamline may be traced side by side, each
    // keeping what its tracing test found in a lane of its own; lane 0 is
    // TryInsert's.
    static constexpr std::size_t kTracingLanes = 2;
    // The tracing test alone, for the half traced in Lane: records nothing.
    // A streamline's own entries never block it, so a half can be tested
    // first and recorded later with Record.
    bool IsFreeToTrace(int32_t Id, TVector2 P, std::size_t Lane);
    // Records P for streamline Id (0 or more) without the test; a P outside
    // the box is not recorded (false).
    bool Record(int32_t Id, TVector2 P);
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

    // Cell coordinate of a value along one axis of a grid that starts at
    // Min, where 1 / dSep rounds to InvDSep.
    static double CellCoordinate(float Value, float Min, float InvDSep) {
        return (static_cast<double>(Value) - Min) * InvDSep;
    }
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
    // An empty slot lies in a cell further from every cell of the grid
    // (at most kMaxSeparationCells along an axis) than the seed test looks.
    static constexpr uint32_t kNoCell = uint32_t{1} << 31;
    struct TSeedBlocker {
        TVector2 Pos;
        uint32_t Column = kNoCell;
        uint32_t Row = kNoCell;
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
    std::array<TTracingNeighbours, kTracingLanes> FNeighbours;
    void GatherNeighbours(int32_t Id, const TBlock& Block, TTracingNeighbours& Into) const;
    // The tracing test of P (cell coordinates U, V) with the neighbours of Lane.
    bool NoOtherWithin(int32_t Id, TVector2 P, double U, double V, TTracingNeighbours& Lane) const;
    void RecordAt(int32_t Id, TVector2 P, double U, double V);

public:
    struct TMemory {
        std::vector<TSepCell> Cells;
        TChunkStore<TSepEntry> Store;
        std::array<std::vector<TSepEntry*>, kBlockSizes> SpareBlocks;
        std::array<TPositions, kTracingLanes> Others;
        std::size_t CapacityBytes() const;
    };
};

// The seed test and what it starts with, inline: seed candidates are tested
// twice for every sample a placement scans, and most are answered by a
// remembered blocker.

inline bool TDSepGrid::Contains(TVector2 P) const {
    return !FEmpty && FBoxMin.x <= P.x && P.x <= FBoxMax.x && FBoxMin.y <= P.y &&
           P.y <= FBoxMax.y;
}

inline bool TDSepGrid::KnownSeedBlocker(uint32_t Column, uint32_t Row, TVector2 P) const {
    // A remembered blocker counts when its cell lies in the 3 x 3 block
    // around (Column, Row), as any entry the seed test examines does: its
    // column and row each at most one away, told by one unsigned comparison
    // (an empty slot's cell is far from every cell).
    const auto blocks = [&](const TSeedBlocker& known) {
        return known.Column + 1 - Column <= 2 && known.Row + 1 - Row <= 2 && VecDistSqr(P, known.Pos) <= FSepDistSqr;
    };
    // Candidates alternate between the two sides of a streamline: the
    // blocker that served the test before last, on this side, comes first.
    static_assert(kSeedBlockers == 2, "one blocker for either side");
    const std::size_t sameSide = FLatestBlocker ^ 1;
    if (blocks(FSeedBlockers[sameSide])) {
        FLatestBlocker = sameSide;
        return true;
    }
    return blocks(FSeedBlockers[FLatestBlocker]);
}

inline bool TDSepGrid::IsValidSeed(TVector2 P) const {
    if (!Contains(P)) return false;
    const double u = CellCoordinate(P.x, FBoxMin.x, FInvDSep);
    const double v = CellCoordinate(P.y, FBoxMin.y, FInvDSep);
    const auto column = static_cast<uint32_t>(u);
    const auto row = static_cast<uint32_t>(v);
    // Every entry counts for the seed test, whatever its streamline; the
    // answer does not depend on the order in which the block is searched.
    if (KnownSeedBlocker(column, row, P)) return false;
    return !FindSeedBlocker(BlockAround(u, v, FSeedReach), column, row, P);
}
