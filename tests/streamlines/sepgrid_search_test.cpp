// The separation grid narrows the cells it scans, scans the point's own cell
// first and remembers the entry that blocked the latest seed test. None of
// that may change an answer: both tests must agree with a plain scan of the
// 3 x 3 cells around the point, over long runs of coherent queries.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "streamlines/sepgrid.h"

namespace {

constexpr float kBoxWidth = 3.0f;
constexpr float kBoxHeight = 2.0f;

// Any entry within Limit of P in the 3 x 3 cells around P's cell, entries of
// streamline Skip left out (-1 skips none).
bool PlainScanBlocks(const TDSepGrid& grid, TVector2 P, int32_t Skip, float Limit) {
    const TPoint cell = grid.CellOf(P);
    for (int32_t row = cell.y - 1; row <= cell.y + 1; ++row) {
        for (int32_t column = cell.x - 1; column <= cell.x + 1; ++column) {
            for (const TSepEntry& entry : grid.CellEntries(MakePoint(column, row))) {
                if (entry.Id != Skip && VecDistSqr(P, entry.Pos) <= Limit) return true;
            }
        }
    }
    return false;
}

struct TSearchCase {
    const char* Name;
    float DSep;
    float DTest;
};

class SepGridSearch : public ::testing::TestWithParam<TSearchCase> {};

// Streamline-like walks record points one streamline after another; between
// them, runs of seed tests follow other walks, as the placement's candidates
// do. Each answer is checked against the plain scan before it changes the grid.
TEST_P(SepGridSearch, AgreesWithAPlainScanOfTheBlock) {
    const TSearchCase& c = GetParam();
    TDSepGrid grid(Vector3(0, 0, 0), c.DSep, c.DTest, Vector3(kBoxWidth, kBoxHeight, 0));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-0.1f, kBoxWidth + 0.1f), y(-0.1f, kBoxHeight + 0.1f);
    std::uniform_real_distribution<float> turn(-0.4f, 0.4f);
    const float step = c.DSep / 8.0f;
    int inserted = 0, refused = 0, seedsFree = 0, seedsBlocked = 0;
    for (int32_t id = 0; id < 120; ++id) {
        TVector2 p = Vector2(x(random), y(random));
        float angle = turn(random) * 8.0f;
        for (int n = 0; n < 400; ++n) {
            const bool expected = grid.Contains(p) && !PlainScanBlocks(grid, p, id, grid.TestDistSqr());
            ASSERT_EQ(grid.TryInsert(id, p), expected) << "streamline " << id << " step " << n;
            expected ? ++inserted : ++refused;
            angle += turn(random);
            p = VecAdd(p, Vector2(step * std::cos(angle), step * std::sin(angle)));
        }
        TVector2 q = Vector2(x(random), y(random));
        for (int n = 0; n < 200; ++n) {
            const bool expected = grid.Contains(q) && !PlainScanBlocks(grid, q, -1, grid.SepDistSqr());
            ASSERT_EQ(grid.IsValidSeed(q), expected) << "after streamline " << id << " candidate " << n;
            expected ? ++seedsFree : ++seedsBlocked;
            q = VecAdd(q, Vector2(step * 1.3f, step * turn(random)));
        }
    }
    // The runs must have exercised both answers of both tests.
    EXPECT_GT(inserted, 0);
    EXPECT_GT(refused, 0);
    EXPECT_GT(seedsFree, 0);
    EXPECT_GT(seedsBlocked, 0);
}

// Two walks record points under two numbers in turn, as a caller of the
// grid other than the engine may: the neighbours gathered for one number
// must never serve the other.
TEST(SepGridSearchTurns, StreamlinesRecordingInTurnAgreeWithAPlainScan) {
    TDSepGrid grid(Vector3(0, 0, 0), 0.05f, 0.8f, Vector3(1, 1, 0));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> turn(-0.3f, 0.3f);
    TVector2 walkers[2] = {Vector2(0.2f, 0.5f), Vector2(0.23f, 0.52f)};
    float angles[2] = {0.0f, 0.2f};
    int refused = 0;
    for (int n = 0; n < 3000; ++n) {
        const int32_t id = n % 2 + 2 * (n / 600);
        TVector2& p = walkers[n % 2];
        const bool expected = grid.Contains(p) && !PlainScanBlocks(grid, p, id, grid.TestDistSqr());
        ASSERT_EQ(grid.TryInsert(id, p), expected) << "step " << n;
        refused += !expected;
        angles[n % 2] += turn(random);
        p = VecAdd(p, Vector2(0.004f * std::cos(angles[n % 2]), 0.004f * std::sin(angles[n % 2])));
    }
    EXPECT_GT(refused, 0);
}

TEST(SepGridSearchTurns, ARefusalLeavesNothingBehindForTheNextNumber) {
    // A refused point records nothing, so nothing tells the grid that the
    // next test is for another number: its own entries must not block it.
    TDSepGrid grid(Vector3(0, 0, 0), 0.1f, 0.5f, Vector3(1, 1, 0));
    ASSERT_TRUE(grid.TryInsert(0, Vector2(0.52f, 0.5f)));
    EXPECT_FALSE(grid.TryInsert(1, Vector2(0.5f, 0.5f)));
    EXPECT_TRUE(grid.TryInsert(0, Vector2(0.5f, 0.5f)));
    EXPECT_FALSE(grid.TryInsert(1, Vector2(0.51f, 0.5f)));
}

INSTANTIATE_TEST_SUITE_P(Thresholds, SepGridSearch,
                         ::testing::Values(TSearchCase{"HalfDSep", 0.05f, 0.5f},
                                           TSearchCase{"FullDSep", 0.05f, 1.0f},
                                           TSearchCase{"BeyondOneCell", 0.04f, 1.7f},
                                           TSearchCase{"NoTracingReach", 0.05f, 0.0f},
                                           TSearchCase{"CoarseCells", 0.7f, 0.3f}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
