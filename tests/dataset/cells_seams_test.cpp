// Seams of body-fitted grids: the boundary edges an O-grid repeats at
// i = 0 and i = max, and the two sides of a C-grid's wake cut, joined
// although a mesher writes them with round-off, so that a walk crosses them
// as it crosses any interior edge.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "dataset/cells.h"
#include "tests/dataset/cell_fixtures.h"

namespace {

constexpr double kPi = std::numbers::pi;

TGridData Cylinder() { return CellFieldGrid(TFieldKind::Cylinder, 65, 24); }
TGridData CGrid() { return CellFieldGrid(TFieldKind::CGrid, 65, 17); }

struct TSeamsCase {
    const char* Name;
    std::function<TGridData()> Grid;
    int32_t PeriodicI, PeriodicJ, Other;
    std::string Text;
};

inline void PrintTo(const TSeamsCase& c, std::ostream* out) { *out << c.Name; }

class GridSeams : public ::testing::TestWithParam<TSeamsCase> {};

TEST_P(GridSeams, AreJoinedOnceAndNamed) {
    const TSeamsCase& c = GetParam();
    const TGridData grid = c.Grid();
    const TGridCells cells(grid);
    const TSeams& seams = cells.Seams();
    EXPECT_EQ(seams.PeriodicI, c.PeriodicI);
    EXPECT_EQ(seams.PeriodicJ, c.PeriodicJ);
    EXPECT_EQ(seams.WakeCut, 0);
    EXPECT_EQ(seams.Other, c.Other);
    EXPECT_EQ(SeamsText(seams, grid.DimX, grid.DimY), c.Text);
    // Every joined row: the seam's two cells are each other's neighbours.
    for (int32_t j = 0; j < c.PeriodicI; ++j) {
        EXPECT_EQ(cells.Neighbour({0, j}, TCellSide::Left), (TPoint{cells.CellsI() - 1, j})) << j;
        EXPECT_EQ(cells.Neighbour({cells.CellsI() - 1, j}, TCellSide::Right), (TPoint{0, j})) << j;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, GridSeams,
    ::testing::Values(
        // The repeated column holds y = -2.4e-16 r where the first holds 0.
        TSeamsCase{"CylinderWithRoundOff", Cylinder, 23, 0, 0, "i = 0 with i = 64 (23 edges)"},
        // The annulus repeats its first column bit for bit.
        TSeamsCase{"AnnulusRepeatedExactly", [] { return CellFieldGrid(TFieldKind::Annulus, 41, 9); }, 8, 0, 0,
                   "i = 0 with i = 40 (8 edges)"},
        TSeamsCase{"GyreHasNone", [] { return CellFieldGrid(TFieldKind::DoubleGyre, 17, 9); }, 0, 0, 0, "none"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(GridSeams, TheWakeCutOfACGridJoinsIWithMaxMinusI) {
    const TGridData grid = CGrid();
    const TGridCells cells(grid);
    const int32_t lastI = cells.CellsI() - 1;
    int32_t onCut = 0;
    for (int32_t i = 0; i <= lastI; ++i) {
        // The cut lies on y = 0 (up to the round-off of its lower side); the body above it.
        const bool cut = std::fabs(cells.Point(i, 0).y) < 1e-5f && std::fabs(cells.Point(i + 1, 0).y) < 1e-5f;
        const std::optional<TPoint> across = cells.Neighbour({i, 0}, TCellSide::Bottom);
        if (cut) {
            ++onCut;
            EXPECT_EQ(across, (TPoint{lastI - i, 0})) << i;
        } else {
            EXPECT_FALSE(across) << i;
        }
    }
    EXPECT_GT(onCut, 20);
    EXPECT_EQ(cells.Seams().WakeCut * 2, onCut);
    EXPECT_EQ(SeamsText(cells.Seams(), grid.DimX, grid.DimY),
              "the cut i with 64 - i (" + std::to_string(onCut / 2) + " edges)");
}

// A walk from the last cell of a seam to a point just beyond it.
struct TCrossingCase {
    const char* Name;
    std::function<TGridData()> Grid;
    TPoint From;
    TVector2 Target;
    TPoint Expected;
};

inline void PrintTo(const TCrossingCase& c, std::ostream* out) { *out << c.Name; }

class SeamCrossing : public ::testing::TestWithParam<TCrossingCase> {};

TEST_P(SeamCrossing, WalksOnIntoTheCellBeyond) {
    const TCrossingCase& c = GetParam();
    const TGridCells cells(c.Grid());
    const TCellWalk walk = cells.Walk(c.From, c.Target);
    ASSERT_EQ(walk.Outcome, TWalkOutcome::Inside);
    EXPECT_EQ(walk.Cell, c.Expected);
    EXPECT_TRUE(cells.Contains(walk.Cell, c.Target));
}

// The cylinder's radii run 1 + 3 j / 23: row 3 from 1.391 to 1.522.
TVector2 OnCylinder(double radius, double angle) {
    return {static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle))};
}

INSTANTIATE_TEST_SUITE_P(
    Seams, SeamCrossing,
    ::testing::Values(
        TCrossingCase{"CylinderUpwards", Cylinder, {63, 3}, OnCylinder(1.45, 0.02), {0, 3}},
        TCrossingCase{"CylinderDownwards", Cylinder, {0, 3}, OnCylinder(1.45, -0.02), {63, 3}},
        TCrossingCase{"CylinderOnTheSeamItself", Cylinder, {63, 3}, OnCylinder(1.45, 0.0), {0, 3}},
        // Cell 7 lies below the cut near x = 1.15 (s = -1.52); cell 63 - 7 = 56 above it.
        TCrossingCase{"CGridCutFromBelow", CGrid, {7, 0}, {1.15f, 0.01f}, {56, 0}},
        TCrossingCase{"CGridCutFromAbove", CGrid, {56, 0}, {1.15f, -0.01f}, {7, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
