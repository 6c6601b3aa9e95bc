#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "streamlines/sepgrid.h"

namespace {

// Every ordered comparison with NaN is false, so a NaN case shows whether a check refuses what it
// cannot order.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TVector3 Corner(float x, float y) { return {x, y, 0.0f}; }

// ---------------------------------------------------------------- sizing

struct TSizingCase {
    // Becomes the suffix of the test's name, so it must be unique within its table and use only
    // characters that googletest accepts there, which excludes spaces and hyphens.
    const char* Name;
    TVector3 Min;
    float DSep;
    TVector3 Max;
    // For a box that is not empty this is the whole number of dSep steps in the width, plus one.
    // WideBox is 4 wide with dSep 0.5, giving 8 + 1 = 9 columns; its height of 1.2 gives 2 + 1 = 3
    // rows.
    uint32_t Columns;
    uint32_t Rows;
    // An empty grid still reports 1 x 1 cells, so the counts alone do not tell it from a box that
    // is a single point; SinglePoint and InvertedX differ only here.
    bool Empty;
};

class SepGridSizing : public ::testing::TestWithParam<TSizingCase> {};

TEST_P(SepGridSizing, ColumnsRowsAndEmptiness) {
    const TSizingCase& c = GetParam();
    TDSepGrid grid(c.Min, c.DSep, 0.5f, c.Max);
    EXPECT_EQ(grid.Columns(), c.Columns);
    EXPECT_EQ(grid.Rows(), c.Rows);
    EXPECT_EQ(grid.IsEmpty(), c.Empty);
    // The corners of NegativeDSep lie inside a well-formed box, so plain bounds would accept them.
    // The refusals must therefore come from the grid being empty, not just from the comparison
    // with the box.
    if (c.Empty) {
        EXPECT_FALSE(grid.Contains(Vector2(c.Min.x, c.Min.y)));
        EXPECT_FALSE(grid.Contains(Vector2(c.Max.x, c.Max.y)));
        EXPECT_FALSE(grid.TryInsert(0, Vector2(c.Min.x, c.Min.y)));
        EXPECT_FALSE(grid.IsValidSeed(Vector2(c.Min.x, c.Min.y)));
        EXPECT_EQ(grid.EntryCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, SepGridSizing,
    ::testing::Values(
        TSizingCase{"UnitBox", Corner(0, 0), 0.25f, Corner(1, 1), 5, 5, false},
        TSizingCase{"WideBox", Corner(-1, 0), 0.5f, Corner(3, 1.2f), 9, 3, false},
        TSizingCase{"NarrowerThanDSep", Corner(0, 0), 1.0f, Corner(0.5f, 3.5f), 1, 4, false},
        TSizingCase{"SinglePoint", Corner(2, 2), 0.1f, Corner(2, 2), 1, 1, false},
        TSizingCase{"InvertedX", Corner(1, 0), 0.25f, Corner(0, 1), 1, 1, true},
        TSizingCase{"InvertedY", Corner(0, 1), 0.25f, Corner(1, 0), 1, 1, true},
        TSizingCase{"NegativeDSep", Corner(0, 0), -0.25f, Corner(1, 1), 1, 1, true},
        TSizingCase{"NaNCorner", Corner(kNaN, 0), 0.25f, Corner(1, 1), 1, 1, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SepGrid, StoresReciprocalAndThresholdsAsFloats) {
    const float dSep = 0.3f, dTest = 0.7f;
    const TDSepGrid grid(Corner(0, 0), dSep, dTest, Corner(1, 1));
    EXPECT_EQ(grid.DSep(), dSep);
    EXPECT_EQ(grid.DTest(), dTest);
    // The division is done in double and rounded once to float. CellOf depends on this exact
    // value, since one unit in the last place can move a point on a cell border into the next
    // column.
    EXPECT_EQ(grid.InvDSep(), static_cast<float>(1.0 / dSep));
    EXPECT_EQ(grid.SepDistSqr(), static_cast<float>(static_cast<double>(dSep) * dSep));
    // The order of the factors is part of the expectation: each double product may round, so
    // regrouping them could change the last bit of the float.
    const double product = ((static_cast<double>(dSep) * dTest) * dSep) * dTest;
    EXPECT_EQ(grid.TestDistSqr(), static_cast<float>(product));
    EXPECT_EQ(grid.BoxMin(), Vector2(0, 0));
    EXPECT_EQ(grid.BoxMax(), Vector2(1, 1));
}

TEST(SepGrid, ZeroDSepIsADivisionByZero) {
    // The message is checked as well as the type, hence the try block. FAIL leaves the test at
    // once if the constructor returns normally.
    try {
        TDSepGrid grid(Corner(0, 0), 0.0f, 0.5f, Corner(1, 1));
        FAIL() << "a zero dSep was accepted";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(),
                     "Floating point division by zero while computing 1 / dSep for the separation grid");
    }
}

// The width of 1000 at dSep 1e-6 takes 1e9 steps plus one column, and the height of 1 takes 1e6
// steps plus one row. The error must report both counts and the limit.
TEST(SepGrid, RefusesAnAbsurdNumberOfCells) {
    try {
        TDSepGrid grid(Corner(0, 0), 1e-6f, 0.5f, Corner(1000, 1));
        FAIL() << "a separation grid of 1e9 columns was accepted";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(),
                     "dSep 1e-06 is too small for the visible region: it would need "
                     "1000000001 x 1000001 separation cells, more than 8388608");
    }
}

// ---------------------------------------------------------------- Contains and CellOf

struct TContainsCase {
    const char* Name;
    TVector2 P;
    bool Inside;
};

class SepGridContains : public ::testing::TestWithParam<TContainsCase> {};

TEST_P(SepGridContains, BoundsAreInclusive) {
    const TDSepGrid grid(Corner(-1, 2), 0.5f, 0.5f, Corner(3, 4));
    EXPECT_EQ(grid.Contains(GetParam().P), GetParam().Inside);
}

// The nextafter cases use the closest float outside each bound, so even the smallest tolerance
// added to Contains would fail them. Each NaN case spoils one coordinate and keeps the other
// inside, so both axes have to be checked.
INSTANTIATE_TEST_SUITE_P(
    Points, SepGridContains,
    ::testing::Values(TContainsCase{"Centre", Vector2(1, 3), true},
                      TContainsCase{"LowerCorner", Vector2(-1, 2), true},
                      TContainsCase{"UpperCorner", Vector2(3, 4), true},
                      TContainsCase{"LeftBound", Vector2(-1, 3), true},
                      TContainsCase{"JustLeft", Vector2(std::nextafter(-1.0f, -2.0f), 3), false},
                      TContainsCase{"JustRight", Vector2(std::nextafter(3.0f, 4.0f), 3), false},
                      TContainsCase{"JustBelow", Vector2(1, std::nextafter(2.0f, 0.0f)), false},
                      TContainsCase{"JustAbove", Vector2(1, std::nextafter(4.0f, 5.0f)), false},
                      TContainsCase{"NaNX", Vector2(kNaN, 3), false},
                      TContainsCase{"NaNY", Vector2(1, kNaN), false}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TCellCase {
    const char* Name;
    TVector2 P;
    TPoint Cell;
};

class SepGridCellOf : public ::testing::TestWithParam<TCellCase> {};

TEST_P(SepGridCellOf, TruncatesTheScaledOffset) {
    // With 1 / 0.3 stored as a float, 3.9 lands in column 13 (a division
    // 3.9f / 0.3f would give 12.9999998), and 4.2 stays just below 14.
    const TDSepGrid grid(Corner(0, 0), 0.3f, 0.5f, Corner(4.2f, 0.9f));
    // The expected cells hold only for these dimensions. The last valid index is 13 across and 2
    // down, which is where the upper corner must land.
    ASSERT_EQ(grid.Columns(), 14u);
    ASSERT_EQ(grid.Rows(), 3u);
    EXPECT_EQ(grid.CellOf(GetParam().P), GetParam().Cell);
}

// Interior shows the truncation: 1.0 / 0.3 is about 3.33 and 0.5 / 0.3 about 1.67, giving cell (3,
// 1). The Upper cases sit on the inclusive bounds, where an index rounded up to 14 or 3 would lie
// outside the grid.
INSTANTIATE_TEST_SUITE_P(
    Points, SepGridCellOf,
    ::testing::Values(TCellCase{"LowerCorner", Vector2(0, 0), MakePoint(0, 0)},
                      TCellCase{"Interior", Vector2(1.0f, 0.5f), MakePoint(3, 1)},
                      TCellCase{"StoredReciprocal", Vector2(3.9f, 0.1f), MakePoint(13, 0)},
                      TCellCase{"UpperX", Vector2(4.2f, 0.1f), MakePoint(13, 0)},
                      TCellCase{"UpperY", Vector2(0.1f, 0.9f), MakePoint(0, 2)},
                      TCellCase{"UpperCorner", Vector2(4.2f, 0.9f), MakePoint(13, 2)}),
    [](const auto& info) { return std::string(info.param.Name); });

// Contains and CellOf have to agree: a point accepted by the first must get an index that exists
// from the second. The box and dSep are chosen with no exact binary form, so rounding comes into
// play along the whole diagonal.
TEST(SepGrid, EveryContainedPointHasAValidCell) {
    const TDSepGrid grid(Corner(-0.7f, 0.013f), 0.07f, 0.5f, Corner(1.3f, 0.99f));
    for (int n = 0; n <= 1000; ++n) {
        const float t = n / 1000.0f;
        const TVector2 p{-0.7f + t * 2.0f, 0.013f + t * 0.977f};
        // Rounding in the sum can carry the last points just past the upper bound, so they are
        // pulled back onto it. That also makes the bound itself one of the points tested.
        const TVector2 clamped{std::fmin(p.x, grid.BoxMax().x), std::fmin(p.y, grid.BoxMax().y)};
        ASSERT_TRUE(grid.Contains(clamped));
        const TPoint cell = grid.CellOf(clamped);
        EXPECT_GE(cell.x, 0);
        EXPECT_GE(cell.y, 0);
        EXPECT_LT(static_cast<uint32_t>(cell.x), grid.Columns());
        EXPECT_LT(static_cast<uint32_t>(cell.y), grid.Rows());
    }
}

// ---------------------------------------------------------------- the two tests

// A 4 x 4 grid of unit cells over [0, 4]^2 with dSep = 1: the tracing
// threshold is dTest^2, the seed threshold 1.
struct TThresholdCase {
    const char* Name;
    float DTest;
    std::vector<TSepEntry> Recorded;
    // The streamline whose own entries are ignored; -1 ignores none.
    int32_t Id;
    TVector2 P;
    bool TracingFree;
    bool SeedFree;
};

class SepGridThresholds : public ::testing::TestWithParam<TThresholdCase> {};

TEST_P(SepGridThresholds, TracingAndSeedTests) {
    const TThresholdCase& c = GetParam();
    TDSepGrid grid(Corner(0, 0), 1.0f, c.DTest, Corner(4, 4));
    for (const TSepEntry& entry : c.Recorded) ASSERT_TRUE(grid.TryInsert(entry.Id, entry.Pos));
    EXPECT_EQ(grid.IsFree(c.Id, c.P, grid.CellOf(c.P), TDSepGrid::TThreshold::Tracing), c.TracingFree);
    EXPECT_EQ(grid.IsFree(c.Id, c.P, grid.CellOf(c.P), TDSepGrid::TThreshold::Seed), c.SeedFree);
    EXPECT_EQ(grid.IsValidSeed(c.P), grid.IsFree(-1, c.P, grid.CellOf(c.P), TDSepGrid::TThreshold::Seed));
    for (std::size_t lane = 0; lane < TDSepGrid::kTracingLanes; ++lane)
        EXPECT_EQ(grid.IsFreeToTrace(c.Id, c.P, lane), c.TracingFree) << "lane " << lane;
    EXPECT_EQ(grid.EntryCount(), c.Recorded.size());
}

// Measured from entries at 0.5 and 1, these lie one float step beyond distances 0.5 and 1. Their
// squares still exceed 0.25 and 1 in float, so the pass is not lost to rounding.
const float kJustBeyondOne = std::nextafter(1.0f, 2.0f);
const float kJustBeyondTwo = std::nextafter(2.0f, 3.0f);

// Both limits are inclusive: at distance 0.5 with DTest 0.5, 0.25 <= 0.25 blocks. Only the 3 x 3
// cells around the point count, so with DTest 3 an entry in column 0 does not block a point in
// column 2, although they are just 2 apart. The cases with entries of 2, 1, 2 in one cell check
// that skipping a streamline's own entries does not skip the other one between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, SepGridThresholds,
    ::testing::Values(
        TThresholdCase{"EmptyGrid", 0.5f, {}, 0, Vector2(2, 2), true, true},
        TThresholdCase{"AtTracingThresholdBlocks", 0.5f, {{0, Vector2(0.5f, 0.5f)}}, 1,
                       Vector2(1.0f, 0.5f), false, false},
        TThresholdCase{"JustBeyondTracingThresholdPasses", 0.5f, {{0, Vector2(0.5f, 0.5f)}}, 1,
                       Vector2(kJustBeyondOne, 0.5f), true, false},
        TThresholdCase{"OwnStreamlineNeverBlocks", 0.5f, {{3, Vector2(2.5f, 2.5f)}}, 3,
                       Vector2(2.5f, 2.5f), true, true},
        TThresholdCase{"AtSeedThresholdBlocks", 0.5f, {{0, Vector2(1, 1)}}, 1, Vector2(2, 1), true,
                       false},
        TThresholdCase{"JustBeyondSeedThresholdPasses", 0.5f, {{0, Vector2(1, 1)}}, 1,
                       Vector2(kJustBeyondTwo, 1), true, true},
        TThresholdCase{"NoStreamlineSkipsNothing", 0.5f, {{0, Vector2(1, 1)}}, -1, Vector2(1, 1),
                       false, false},
        TThresholdCase{"LargeDTestNeighbourBlocks", 3.0f, {{0, Vector2(0.5f, 0.5f)}}, 1,
                       Vector2(1.5f, 0.5f), false, false},
        TThresholdCase{"LargeDTestBeyondNeighboursNeverBlocks", 3.0f, {{0, Vector2(0.5f, 0.5f)}}, 1,
                       Vector2(2.5f, 0.5f), true, true},
        TThresholdCase{"NegativeDTestActsLikeItsAbsoluteValue", -0.5f, {{0, Vector2(0.5f, 0.5f)}}, 1,
                       Vector2(1.0f, 0.5f), false, false},
        TThresholdCase{"ZeroDTestOnlyCoincidingPointBlocks", 0.0f,
                       {{0, Vector2(0.5f, 0.5f)}, {0, Vector2(3.5f, 3.5f)}}, 1, Vector2(0.5f, 0.5f),
                       false, false},
        TThresholdCase{"ZeroDTestNearbyPointPasses", 0.0f, {{0, Vector2(0.5f, 0.5f)}}, 1,
                       Vector2(0.5f, std::nextafter(0.5f, 1.0f)), true, false},
        TThresholdCase{"CornerCellExaminesExistingNeighbours", 3.0f, {{0, Vector2(1.5f, 1.5f)}}, 1,
                       Vector2(0, 0), false, true},
        TThresholdCase{"UpperCornerCellExaminesExistingNeighbours", 3.0f, {{0, Vector2(3.2f, 3.2f)}},
                       1, Vector2(4, 4), false, true},
        TThresholdCase{"EarlierEntryOfAnotherStreamlineBeforeOwnRun", 0.0f,
                       {{2, Vector2(0.5f, 0.5f)}, {1, Vector2(0.6f, 0.5f)}, {2, Vector2(0.7f, 0.5f)}}, 2,
                       Vector2(0.6f, 0.5f), false, false},
        TThresholdCase{"LaterRunOfAnotherStreamline", 0.0f,
                       {{2, Vector2(0.5f, 0.5f)}, {1, Vector2(0.6f, 0.5f)}, {2, Vector2(0.7f, 0.5f)}}, 1,
                       Vector2(0.7f, 0.5f), false, false},
        TThresholdCase{"OwnEntriesAroundAnotherStreamline", 0.0f,
                       {{2, Vector2(0.5f, 0.5f)}, {1, Vector2(0.6f, 0.5f)}, {2, Vector2(0.7f, 0.5f)}}, 2,
                       Vector2(0.5f, 0.5f), true, false},
        TThresholdCase{"AnyEarlierStreamlineBlocksTheSeedTest", 0.5f,
                       {{0, Vector2(0.2f, 3.8f)}, {1, Vector2(2.2f, 2.2f)}, {2, Vector2(3.9f, 0.1f)}}, 0,
                       Vector2(2.9f, 2.2f), true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The sign vanishes because DTest enters the threshold twice as a factor.
TEST(SepGrid, NegativeDTestHasTheSameThresholdAsItsAbsoluteValue) {
    const TDSepGrid negative(Corner(0, 0), 0.3f, -0.7f, Corner(1, 1));
    const TDSepGrid positive(Corner(0, 0), 0.3f, 0.7f, Corner(1, 1));
    EXPECT_EQ(negative.TestDistSqr(), positive.TestDistSqr());
}

TEST(SepGrid, FailedInsertRecordsNothing) {
    TDSepGrid grid(Corner(0, 0), 1.0f, 0.5f, Corner(4, 4));
    ASSERT_TRUE(grid.TryInsert(0, Vector2(1, 1)));
    // Three different reasons for refusal follow: too close to streamline 0 (0.2 against 0.5),
    // outside the box, and a negative number. The last point is free and inside, so only its
    // number can refuse it.
    EXPECT_FALSE(grid.TryInsert(1, Vector2(1.2f, 1)));
    EXPECT_FALSE(grid.TryInsert(1, Vector2(5, 1)));
    EXPECT_FALSE(grid.TryInsert(-1, Vector2(3, 3)));
    EXPECT_EQ(grid.EntryCount(), 1u);
    // Had the insert under -1 left an entry at this point, the seed test would now be blocked.
    EXPECT_TRUE(grid.IsValidSeed(Vector2(3, 3)));
}

TEST(SepGrid, RecordKeepsAPointInTheBoxWithoutTheTest) {
    TDSepGrid grid(Corner(0, 0), 1.0f, 0.5f, Corner(4, 4));
    ASSERT_TRUE(grid.TryInsert(0, Vector2(1, 1)));
    // Where the tracing test refuses streamline 1.
    const TVector2 near{1.1f, 1};
    ASSERT_FALSE(grid.IsFreeToTrace(1, near, 0));
    EXPECT_TRUE(grid.Record(1, near));
    const auto entries = grid.CellEntries(MakePoint(1, 1));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].Id, 1);
    EXPECT_EQ(entries[1].Pos, near);
    // Outside the box, or for no streamline, nothing is recorded.
    for (const TSepEntry refused : {TSepEntry{1, Vector2(5, 1)}, TSepEntry{-1, Vector2(3, 3)}})
        EXPECT_FALSE(grid.Record(refused.Id, refused.Pos)) << refused.Id;
    EXPECT_EQ(grid.EntryCount(), 2u);
}

TEST(SepGrid, EveryTracingLaneSeesWhatAnotherStreamlineRecords) {
    TDSepGrid grid(Corner(0, 0), 1.0f, 0.5f, Corner(4, 4));
    const TVector2 p{2.5f, 2.5f};
    for (std::size_t lane = 0; lane < TDSepGrid::kTracingLanes; ++lane) ASSERT_TRUE(grid.IsFreeToTrace(1, p, lane));
    ASSERT_TRUE(grid.Record(0, Vector2(2.6f, 2.5f)));
    for (std::size_t lane = 0; lane < TDSepGrid::kTracingLanes; ++lane)
        EXPECT_FALSE(grid.IsFreeToTrace(1, p, lane)) << "lane " << lane;
    // A lane the grid does not have refuses every point.
    EXPECT_FALSE(grid.IsFreeToTrace(1, p, TDSepGrid::kTracingLanes));
}

TEST(SepGrid, SuccessfulInsertBlocksAnotherStreamlineAtThatPoint) {
    TDSepGrid grid(Corner(0, 0), 1.0f, 0.5f, Corner(4, 4));
    ASSERT_TRUE(grid.TryInsert(0, Vector2(2.5f, 1.5f)));
    // A streamline may record the same point twice, and both entries are kept rather than merged,
    // which is why the count ends at 2.
    EXPECT_TRUE(grid.TryInsert(0, Vector2(2.5f, 1.5f)));
    EXPECT_FALSE(grid.TryInsert(1, Vector2(2.5f, 1.5f)));
    EXPECT_EQ(grid.EntryCount(), 2u);
}

TEST(SepGrid, CellsKeepTheirEntriesInInsertionOrder) {
    // With dTest = 0 only coinciding points block, so every insert succeeds;
    // interleaved inserts make both cells outgrow their first blocks.
    TDSepGrid grid(Corner(0, 0), 1.0f, 0.0f, Corner(2, 1));
    std::vector<TSepEntry> left, right;
    for (int n = 0; n < 40; ++n) {
        const float t = n / 40.0f;
        // Left points run from x = 0.1 to 0.88 in column 0, right ones from 1.9 down to 1.12 in
        // column 1. No two points coincide, so the changing numbers on the left cannot cause a
        // refusal.
        left.push_back({n % 3, Vector2(0.1f + 0.8f * t, 0.5f)});
        right.push_back({7, Vector2(1.9f - 0.8f * t, 0.25f)});
        ASSERT_TRUE(grid.TryInsert(left.back().Id, left.back().Pos));
        ASSERT_TRUE(grid.TryInsert(right.back().Id, right.back().Pos));
    }
    const auto storedLeft = grid.CellEntries(MakePoint(0, 0));
    const auto storedRight = grid.CellEntries(MakePoint(1, 0));
    ASSERT_EQ(storedLeft.size(), left.size());
    ASSERT_EQ(storedRight.size(), right.size());
    for (std::size_t n = 0; n < left.size(); ++n) {
        EXPECT_EQ(storedLeft[n].Id, left[n].Id);
        EXPECT_EQ(storedLeft[n].Pos, left[n].Pos);
        EXPECT_EQ(storedRight[n].Id, right[n].Id);
        EXPECT_EQ(storedRight[n].Pos, right[n].Pos);
    }
    EXPECT_EQ(grid.EntryCount(), left.size() + right.size());
    // Column 2 exists because the box includes x = 2, but nothing was recorded there. Column -1
    // lies outside the grid and must also give an empty range; a scan of the 3 x 3 cells around a
    // border cell relies on that.
    EXPECT_TRUE(grid.CellEntries(MakePoint(2, 0)).empty());
    EXPECT_TRUE(grid.CellEntries(MakePoint(-1, 0)).empty());
}

TEST(SepGrid, ManyGrowingCellsKeepTheirOwnEntries) {
    // Cells outgrow their blocks at different times, so outgrown blocks are
    // handed on to other cells; every cell must still hold exactly its own
    // entries, in order.
    constexpr int32_t kSide = 6;
    TDSepGrid grid(Corner(0, 0), 1.0f, 0.0f, Corner(kSide, kSide));
    std::vector<std::vector<TSepEntry>> expected(kSide * kSide);
    for (int n = 0; n < 3000; ++n) {
        // The factor 7 shares no divisor with 36, so the walk reaches all the cells, and n / 11
        // shifts it now and then to make their growth uneven. For n = 10 the cell is 70 % 36 = 34;
        // for n = 11 it is 78 % 36 = 6, that is column 0, row 1.
        const int32_t cell = (n * 7 + n / 11) % (kSide * kSide);
        const int32_t column = cell % kSide, row = cell / kSide;
        // Each entry of a cell gets its own x, so none coincide and dTest = 0 refuses nothing.
        // Dividing by a power of two keeps the positions exact in float, and 3000 inserts cannot
        // push the offset to 1, into the next column.
        const float offset = static_cast<float>(expected[cell].size() + 1) / 4096.0f;
        const TSepEntry entry{n / 100, Vector2(column + offset, row + 0.5f)};
        ASSERT_TRUE(grid.TryInsert(entry.Id, entry.Pos));
        expected[cell].push_back(entry);
    }
    for (int32_t cell = 0; cell < kSide * kSide; ++cell) {
        const auto stored = grid.CellEntries(MakePoint(cell % kSide, cell / kSide));
        // Must stop the test on a mismatch, since the loop below indexes both sequences by the
        // stored size.
        ASSERT_EQ(stored.size(), expected[cell].size()) << "cell " << cell;
        for (std::size_t n = 0; n < stored.size(); ++n) {
            EXPECT_EQ(stored[n].Id, expected[cell][n].Id);
            EXPECT_EQ(stored[n].Pos, expected[cell][n].Pos);
        }
    }
    // Together with the sizes checked per cell, this shows that the running count stays right
    // while blocks change hands.
    EXPECT_EQ(grid.EntryCount(), 3000u);
}

}  // namespace
