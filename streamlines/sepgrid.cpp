#include "streamlines/sepgrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "geometry/floatops.h"
#include "geometry/numberformat.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One cell count along an axis: the extent times 1 / dSep, truncated, plus one.
double CellCount(double scaledExtent) { return std::trunc(scaledExtent) + 1.0; }

// Relative allowance on the reach of a test: far above the rounding of a
// float distance, so a cell left out never holds an entry that the float
// comparison would find within the threshold.
constexpr double kReachMargin = 1e-5;

// Reach of a threshold (a squared distance) in cell units, with the allowance.
double ReachInCells(float threshold, float invDSep) {
    return std::sqrt(static_cast<double>(threshold) * (1.0 + kReachMargin)) * std::fabs(invDSep);
}

// Narrows the cells first .. last along one axis to those that the interval
// u - reach .. u + reach touches (cell k spans k .. k + 1 in cell units).
// A NaN leaves the range as it is.
void NarrowToReach(double u, double reach, int64_t& first, int64_t& last) {
    while (first <= last && u - reach >= static_cast<double>(first) + 1.0) ++first;
    while (first <= last && u + reach < static_cast<double>(last)) --last;
}

}  // namespace

TDSepGrid::TDSepGrid(TVector3 MinCorner, float DSep, float DTest, TVector3 MaxCorner)
    : TDSepGrid(MinCorner, DSep, DTest, MaxCorner, TMemory{}) {}

TDSepGrid::TDSepGrid(TVector3 MinCorner, float DSep, float DTest, TVector3 MaxCorner, TMemory&& Reuse)
    : FDSep(DSep),
      FInvDSep(DivideChecked(1.0, DSep, "while computing 1 / dSep for the separation grid")),
      FDTest(DTest),
      FSepDistSqr(StoreFloat(static_cast<double>(DSep) * DSep, "while squaring dSep")),
      FTestDistSqr(StoreFloat(static_cast<double>(DSep) * DTest * DSep * DTest,
                              "while squaring dSep * dTest")),
      FBoxMin{MinCorner.x, MinCorner.y},
      FBoxMax{MaxCorner.x, MaxCorner.y},
      FCells(std::move(Reuse.Cells)),
      FStore(std::move(Reuse.Store)),
      FSpareBlocks(std::move(Reuse.SpareBlocks)) {
    // Kept buffers are emptied (their capacity stays) or rewound.
    FStore.Reset();
    for (std::vector<TSepEntry*>& spare : FSpareBlocks) spare.clear();
    for (std::size_t lane = 0; lane < kTracingLanes; ++lane) {
        FNeighbours[lane].Others = std::move(Reuse.Others[lane]);
        FNeighbours[lane].Others.Clear();
    }
    // Written as negated comparisons so that a NaN corner also empties the box.
    FEmpty = !(FBoxMax.x >= FBoxMin.x) || !(FBoxMax.y >= FBoxMin.y) || DSep < 0.0f;
    FSeedReach = ReachInCells(FSepDistSqr, FInvDSep);
    FTracingReach = ReachInCells(FTestDistSqr, FInvDSep);
    SetupCells();
}

TDSepGrid::TMemory TDSepGrid::ReleaseMemory() {
    TMemory memory;
    memory.Cells = std::move(FCells);
    memory.Store = std::move(FStore);
    memory.SpareBlocks = std::move(FSpareBlocks);
    for (std::size_t lane = 0; lane < kTracingLanes; ++lane) {
        memory.Others[lane] = std::move(FNeighbours[lane].Others);
        FNeighbours[lane].Valid = false;
    }
    FCells.clear();
    return memory;
}

namespace {

// The bytes held by a separation grid's buffers, in the grid or handed on.
template <class TCells, class TStore, class TSpares, class TLanes>
std::size_t BufferBytes(const TCells& Cells, const TStore& Store, const TSpares& SpareBlocks, const TLanes& Others) {
    std::size_t bytes = Cells.capacity() * sizeof(Cells[0]) + Store.CapacityBytes();
    for (const auto& lane : Others) bytes += (lane->X.capacity() + lane->Y.capacity()) * sizeof(float);
    for (const auto& spare : SpareBlocks) bytes += spare.capacity() * sizeof(spare[0]);
    return bytes;
}

}  // namespace

std::size_t TDSepGrid::MemoryBytes() const {
    std::array<const TPositions*, kTracingLanes> lanes;
    for (std::size_t lane = 0; lane < kTracingLanes; ++lane) lanes[lane] = &FNeighbours[lane].Others;
    return BufferBytes(FCells, FStore, FSpareBlocks, lanes);
}

std::size_t TDSepGrid::TMemory::CapacityBytes() const {
    std::array<const TPositions*, kTracingLanes> lanes;
    for (std::size_t lane = 0; lane < kTracingLanes; ++lane) lanes[lane] = &Others[lane];
    return BufferBytes(Cells, Store, SpareBlocks, lanes);
}

TDSepGrid::TCellCounts TDSepGrid::CountCells(float InvDSep, TVector2 BoxMin, TVector2 BoxMax) {
    // The extent goes through the same expression as CellOf, so a point on
    // the upper bound lands in the last column or row.
    return {CellCount(CellCoordinate(BoxMax.x, BoxMin.x, InvDSep)),
            CellCount(CellCoordinate(BoxMax.y, BoxMin.y, InvDSep))};
}

std::optional<std::string> TDSepGrid::TooManyCells(float DSep, const TCellCounts& Counts) {
    const double limit = static_cast<double>(kMaxSeparationCells);
    if (Counts.Columns <= limit && Counts.Rows <= limit && Counts.Columns * Counts.Rows <= limit) return std::nullopt;
    return "dSep " + ShortestText(DSep) + " is too small for the visible region: it would need " +
           CountText(Counts.Columns) + " x " + CountText(Counts.Rows) + " separation cells, more than " +
           std::to_string(kMaxSeparationCells);
}

void TDSepGrid::SetupCells() {
    if (FEmpty) {
        FColumns = FRows = 1;
    } else {
        const TCellCounts counts = CountCells(FInvDSep, FBoxMin, FBoxMax);
        if (const auto refused = TooManyCells(FDSep, counts)) throw EQuorvelError(*refused);
        FColumns = static_cast<uint32_t>(counts.Columns);
        FRows = static_cast<uint32_t>(counts.Rows);
    }
    FCells.assign(static_cast<std::size_t>(FColumns) * FRows, TSepCell{});
}

namespace {

// Truncation toward zero; the plain conversion serves the cell coordinates of
// points in the box, the saturating one any other value.
int32_t TruncateCellCoordinate(double value) {
    constexpr double kLargestIndex = 2147483647.0;
    return value >= 0.0 && value < kLargestIndex ? static_cast<int32_t>(value) : TruncToInt(value);
}

}  // namespace

TPoint TDSepGrid::CellOf(TVector2 P) const {
    return {TruncateCellCoordinate(CellCoordinate(P.x, FBoxMin.x, FInvDSep)),
            TruncateCellCoordinate(CellCoordinate(P.y, FBoxMin.y, FInvDSep))};
}

std::span<const TSepEntry> TDSepGrid::CellEntries(TPoint Cell) const {
    if (Cell.x < 0 || Cell.y < 0 || static_cast<uint32_t>(Cell.x) >= FColumns ||
        static_cast<uint32_t>(Cell.y) >= FRows)
        return {};
    const TSepCell& cell = FCells[static_cast<std::size_t>(Cell.y) * FColumns + Cell.x];
    return {cell.Entries, cell.Count};
}

bool TDSepGrid::CellIsFree(const TSepCell& Cell, int32_t Id, TVector2 P, float Limit) const {
    const TSepEntry* entries = Cell.Entries;
    // A trailing run of Id's own entries cannot block: leave it out.
    const uint32_t count = Cell.Count > 0 && entries[Cell.RunStart].Id == Id ? Cell.RunStart : Cell.Count;
    for (uint32_t n = 0; n < count; ++n) {
        if (entries[n].Id != Id && VecDistSqr(P, entries[n].Pos) <= Limit) return false;
    }
    return true;
}

bool TDSepGrid::IsFree(int32_t Id, TVector2 P, TPoint Cell, TThreshold Threshold) const {
    const bool seedTest = Threshold == TThreshold::Seed;
    const float limit = seedTest ? FSepDistSqr : FTestDistSqr;
    // Cells beyond the grid are skipped by clipping the 3 x 3 block.
    int64_t firstRow = std::max<int64_t>(int64_t{Cell.y} - 1, 0);
    int64_t lastRow = std::min<int64_t>(int64_t{Cell.y} + 1, int64_t{FRows} - 1);
    int64_t firstColumn = std::max<int64_t>(int64_t{Cell.x} - 1, 0);
    int64_t lastColumn = std::min<int64_t>(int64_t{Cell.x} + 1, int64_t{FColumns} - 1);
    // Cells that lie wholly beyond the threshold cannot hold a blocking
    // entry; leaving them out changes no answer and spares their scan.
    // A reach of a cell or more (the seed test) touches the whole block.
    const double reach = seedTest ? FSeedReach : FTracingReach;
    if (reach < 1.0) {
        NarrowToReach(CellCoordinate(P.x, FBoxMin.x, FInvDSep), reach, firstColumn, lastColumn);
        NarrowToReach(CellCoordinate(P.y, FBoxMin.y, FInvDSep), reach, firstRow, lastRow);
    }
    for (int64_t row = firstRow; row <= lastRow; ++row) {
        const TSepCell* cells = FCells.data() + static_cast<std::size_t>(row) * FColumns;
        for (int64_t column = firstColumn; column <= lastColumn; ++column) {
            if (!CellIsFree(cells[column], Id, P, limit)) return false;
        }
    }
    return true;
}

TSepEntry* TDSepGrid::NewBlock(std::size_t Capacity) {
    std::vector<TSepEntry*>& spare = FSpareBlocks[std::bit_width(Capacity) - 1];
    if (spare.empty()) return FStore.Allocate(Capacity);
    TSepEntry* block = spare.back();
    spare.pop_back();
    return block;
}

inline void TDSepGrid::Append(TSepCell& Cell, TSepEntry Entry) {
    // Blocks hold kFirstBlock, then every power of two entries.
    const bool blockFull =
        Cell.Count == 0 || (Cell.Count >= kFirstBlock && (Cell.Count & (Cell.Count - 1)) == 0);
    if (blockFull) {
        const std::size_t capacity = Cell.Count == 0 ? kFirstBlock : std::size_t{Cell.Count} * 2;
        TSepEntry* block = NewBlock(capacity);
        if (Cell.Count > 0) {
            std::copy_n(Cell.Entries, Cell.Count, block);
            FSpareBlocks[std::bit_width(Cell.Count) - 1].push_back(Cell.Entries);
        }
        Cell.Entries = block;
    }
    if (Cell.Count > 0 && Cell.Entries[Cell.Count - 1].Id != Entry.Id) Cell.RunStart = Cell.Count;
    Cell.Entries[Cell.Count] = Entry;
    ++Cell.Count;
    ++FEntryCount;
    for (TTracingNeighbours& lane : FNeighbours) {
        if (Entry.Id != lane.Id) lane.Valid = false;
    }
}

TDSepGrid::TBlock TDSepGrid::BlockAround(double U, double V, double Reach) const {
    const auto column = static_cast<uint32_t>(U);
    const auto row = static_cast<uint32_t>(V);
    // A neighbour counts when U - Reach .. U + Reach (likewise V) touches it,
    // judged by the offset of U in its cell (exact in double); a reach of a
    // cell or more takes the whole 3 x 3 block.
    const double offsetU = U - column, offsetV = V - row;
    TBlock block{column, column, row, row};
    if (column > 0 && offsetU < Reach) block.FirstColumn = column - 1;
    if (column + 1 < FColumns && offsetU + Reach >= 1.0) block.LastColumn = column + 1;
    if (row > 0 && offsetV < Reach) block.FirstRow = row - 1;
    if (row + 1 < FRows && offsetV + Reach >= 1.0) block.LastRow = row + 1;
    return block;
}

void TDSepGrid::TPositions::Pad() {
    const std::size_t padded = (X.size() + kScanLanes - 1) / kScanLanes * kScanLanes;
    X.resize(padded, std::numeric_limits<float>::quiet_NaN());
    Y.resize(padded, std::numeric_limits<float>::quiet_NaN());
}

namespace {

// The float pre-test's allowance: far beyond the relative error of a float
// sum of two float squares (3 * 2^-24), and an absolute floor beyond its
// error among subnormal numbers.
constexpr float kRoughMargin = 1e-5f;
constexpr float kRoughFloor = 1e-40f;

}  // namespace

bool TDSepGrid::TPositions::AnyWithin(TVector2 P, float Limit) const {
    const float* x = X.data();
    const float* y = Y.data();
    const std::size_t count = X.size();
#if defined(__SSE2__)
    // Four positions at a time, first with squared distances in float
    // against a limit raised beyond their rounding error: a position that
    // fails this never lies within Limit. The few that pass are measured as
    // VecDistSqr measures (squares summed in double, rounded to float).
    const float rough = Limit * (1.0f + kRoughMargin) + kRoughFloor;
    const __m128 px = _mm_set1_ps(P.x), py = _mm_set1_ps(P.y), limit = _mm_set1_ps(rough);
    for (std::size_t base = 0; base < count; base += kScanLanes) {
        int near = 0;
        for (std::size_t lane = 0; lane < kScanLanes; lane += 4) {
            const __m128 dx = _mm_sub_ps(px, _mm_loadu_ps(x + base + lane));
            const __m128 dy = _mm_sub_ps(py, _mm_loadu_ps(y + base + lane));
            const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
            near |= _mm_movemask_ps(_mm_cmple_ps(d2, limit)) << lane;
        }
        for (; near != 0; near &= near - 1) {
            const auto lane = static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(near)));
            const std::size_t n = base + lane;
            if (VecDistSqr(P, Vector2(x[n], y[n])) <= Limit) return true;
        }
    }
#else
    for (std::size_t base = 0; base < count; base += kScanLanes) {
        // A fixed group without early exit: no branch per position.
        bool within = false;
        for (std::size_t lane = 0; lane < kScanLanes; ++lane) {
            within |= VecDistSqr(P, Vector2(x[base + lane], y[base + lane])) <= Limit;
        }
        if (within) return true;
    }
#endif
    return false;
}

void TDSepGrid::GatherNeighbours(int32_t Id, const TBlock& Block, TTracingNeighbours& Into) const {
    Into.Others.Clear();
    for (uint32_t row = Block.FirstRow; row <= Block.LastRow; ++row) {
        const TSepCell* cells = FCells.data() + static_cast<std::size_t>(row) * FColumns;
        for (uint32_t column = Block.FirstColumn; column <= Block.LastColumn; ++column) {
            const TSepCell& cell = cells[column];
            // A trailing run of Id's own entries cannot block: leave it out.
            const uint32_t count =
                cell.Count > 0 && cell.Entries[cell.RunStart].Id == Id ? cell.RunStart : cell.Count;
            for (uint32_t n = 0; n < count; ++n) {
                if (cell.Entries[n].Id != Id) Into.Others.Add(cell.Entries[n].Pos);
            }
        }
    }
    Into.Others.Pad();
    Into.Id = Id;
    Into.Block = Block;
    Into.Valid = true;
}

// Both tests take the cell coordinates of P once: its cell is their integer
// part (as CellOf computes it) and the block around it follows from the same
// values.

inline bool TDSepGrid::NoOtherWithin(int32_t Id, TVector2 P, double U, double V, TTracingNeighbours& Lane) const {
    const TBlock block = BlockAround(U, V, FTracingReach);
    if (!Lane.Valid || Lane.Id != Id || !(Lane.Block == block)) GatherNeighbours(Id, block, Lane);
    return !Lane.Others.AnyWithin(P, FTestDistSqr);
}

inline void TDSepGrid::RecordAt(int32_t Id, TVector2 P, double U, double V) {
    const std::size_t cell = static_cast<std::size_t>(V) * FColumns + static_cast<std::size_t>(U);
    Append(FCells[cell], TSepEntry{Id, P});
}

// Negative numbers are reserved for "no streamline" (the seed test).

bool TDSepGrid::TryInsert(int32_t Id, TVector2 P) {
    if (Id < 0 || !Contains(P)) return false;
    const double u = CellCoordinate(P.x, FBoxMin.x, FInvDSep);
    const double v = CellCoordinate(P.y, FBoxMin.y, FInvDSep);
    if (!NoOtherWithin(Id, P, u, v, FNeighbours[0])) return false;
    RecordAt(Id, P, u, v);
    return true;
}

bool TDSepGrid::IsFreeToTrace(int32_t Id, TVector2 P, std::size_t Lane) {
    if (Id < 0 || !Contains(P) || Lane >= kTracingLanes) return false;
    return NoOtherWithin(Id, P, CellCoordinate(P.x, FBoxMin.x, FInvDSep), CellCoordinate(P.y, FBoxMin.y, FInvDSep),
                         FNeighbours[Lane]);
}

bool TDSepGrid::Record(int32_t Id, TVector2 P) {
    if (Id < 0 || !Contains(P)) return false;
    RecordAt(Id, P, CellCoordinate(P.x, FBoxMin.x, FInvDSep), CellCoordinate(P.y, FBoxMin.y, FInvDSep));
    return true;
}

bool TDSepGrid::CellHasSeedBlocker(uint32_t Column, uint32_t Row, TVector2 P) const {
    const TSepCell& cell = FCells[static_cast<std::size_t>(Row) * FColumns + Column];
    for (uint32_t n = 0; n < cell.Count; ++n) {
        if (VecDistSqr(P, cell.Entries[n].Pos) <= FSepDistSqr) {
            FLatestBlocker = (FLatestBlocker + 1) % kSeedBlockers;
            FSeedBlockers[FLatestBlocker] = {cell.Entries[n].Pos, Column, Row};
            return true;
        }
    }
    return false;
}

bool TDSepGrid::FindSeedBlocker(const TBlock& Block, uint32_t Column, uint32_t Row, TVector2 P) const {
    // The nearest cell is the likeliest to hold a blocking entry.
    if (CellHasSeedBlocker(Column, Row, P)) return true;
    for (uint32_t row = Block.FirstRow; row <= Block.LastRow; ++row) {
        for (uint32_t column = Block.FirstColumn; column <= Block.LastColumn; ++column) {
            if ((column != Column || row != Row) && CellHasSeedBlocker(column, row, P)) return true;
        }
    }
    return false;
}
