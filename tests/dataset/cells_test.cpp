#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dataset/cells.h"
#include "cell_fixtures.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---------------------------------------------------------------------------

struct TShapeCase {
    const char* name;
    // A function, so a grid is built when its test runs and not when the table is.
    std::function<TGridData()> grid;
    bool rectilinear;
};

void PrintTo(const TShapeCase& row, std::ostream* out) { *out << row.name; }

class GridShape : public ::testing::TestWithParam<TShapeCase> {};

TEST_P(GridShape, IsAxisAlignedRectilinearExactly) {
    EXPECT_EQ(IsAxisAlignedRectilinear(GetParam().grid()), GetParam().rectilinear);
}

// The rule these cases fix: x rises strictly with i and is the same in each row, y rises strictly
// with j and is the same in each column, compared without tolerance, so 1.0001 against 1 is
// already a no. A quarter turn fails although its lines are still parallel to the axes, because x
// then changes with j. Unequal spacing is allowed, a single point passes, and a grid with fewer
// points than its sizes call for is refused.
INSTANTIATE_TEST_SUITE_P(
    Grids, GridShape,
    ::testing::Values(
        TShapeCase{"StraightGyre", [] { return CellFieldGrid(TFieldKind::DoubleGyre, 17, 9, 0, false); }, true},
        TShapeCase{"BentGyre", [] { return CellFieldGrid(TFieldKind::DoubleGyre, 17, 9); }, false},
        TShapeCase{"RotatedStraightGyre",
                   [] { return CellFieldGrid(TFieldKind::DoubleGyre, 17, 9, 30, false); }, false},
        TShapeCase{"QuarterTurnedStraightGyre",
                   [] { return CellFieldGrid(TFieldKind::DoubleGyre, 17, 9, 90, false); }, false},
        TShapeCase{"Channel", [] { return CellFieldGrid(TFieldKind::Channel, 40, 8); }, false},
        TShapeCase{"Annulus", [] { return CellFieldGrid(TFieldKind::Annulus, 40, 8); }, false},
        TShapeCase{"XFallingWithI", [] { return MakeGrid(2, 2, {{1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}); }, false},
        TShapeCase{"RepeatedX", [] { return MakeGrid(2, 2, {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}}); }, false},
        TShapeCase{"YFallingWithJ", [] { return MakeGrid(2, 2, {{0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}}); }, false},
        TShapeCase{"OneXOffInSecondRow",
                   [] { return MakeGrid(2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1.0001f, 1, 0}}); }, false},
        TShapeCase{"OneYOffInSecondColumn",
                   [] { return MakeGrid(2, 2, {{0, 0, 0}, {1, 0.0001f, 0}, {0, 1, 0}, {1, 1, 0}}); }, false},
        TShapeCase{"NaNPoint", [] { return MakeGrid(2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {kNaN, 1, 0}}); }, false},
        TShapeCase{"RectilinearUnequalSpacing",
                   [] { return MakeGrid(3, 2, {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {0, 2, 0}, {1, 2, 0}, {5, 2, 0}}); },
                   true},
        TShapeCase{"SinglePoint", [] { return MakeGrid(1, 1, {{3, 4, 0}}); }, true},
        TShapeCase{"TooFewPoints", [] { return MakeGrid(2, 2, {{0, 0, 0}, {1, 0, 0}}); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Point location and the inverse bilinear map on single cells.

struct TQuadCase {
    const char* name;
    TCellQuad quad;
    bool collapsedTop;  // P11 == P01: every s maps t = 1 to one point
};

// Turns anticlockwise about the origin, not about the cell, and keeps the order of the corners: by
// 30 degrees (1, 0) goes to about (0.866, 0.5).
TCellQuad Rotated(TCellQuad q, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    auto turn = [&](TVector2 p) {
        return TVector2{static_cast<float>(std::cos(a) * p.x - std::sin(a) * p.y),
                        static_cast<float>(std::sin(a) * p.x + std::cos(a) * p.y)};
    };
    return {turn(q.P00), turn(q.P10), turn(q.P11), turn(q.P01)};
}

TCellQuad AnnulusCell() {
    // Radii 0.5 to 0.6, angles 20 to 30 degrees: i around, j outwards.
    auto at = [](double r, double degrees) {
        const double a = degrees * std::numbers::pi / 180.0;
        return TVector2{static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))};
    };
    // Corners go round the cell as P00, P10, P11, P01, unlike the points of MakeGrid, which go row
    // by row. With i anticlockwise and j outwards they run clockwise here, so this cell covers the
    // negative orientation, as XFallingWithI does.
    return {at(0.5, 20), at(0.5, 30), at(0.6, 30), at(0.6, 20)};
}

// Sizes from hundredths to a thousand units, both orientations, and shapes that strain the inverse
// map. In NearParallelogram P00 - P10 + P11 - P01 is (0, -0.000001), so the quadratic term of the
// inverse nearly vanishes and a plain root formula would divide by almost nothing.
const TQuadCase kQuads[] = {
    {"UnitSquare", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false},
    {"WideSmallUnits", {{0.001f, 0.002f}, {0.011f, 0.002f}, {0.011f, 0.0025f}, {0.001f, 0.0025f}}, false},
    {"LargeUnits", {{9000, 100}, {10000, 100}, {10000, 600}, {9000, 600}}, false},
    {"Rotated30", Rotated({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 30), false},
    {"Trapezoid", {{0, 0}, {4, 0}, {3, 1}, {1, 1}}, false},
    {"General", {{0, 0}, {3, 0.5f}, {2.5f, 2}, {-0.5f, 1.5f}}, false},
    {"AnnulusCell", AnnulusCell(), false},
    {"NearParallelogram", {{0, 0}, {1, 0}, {1.5f, 1}, {0.5f, 1.000001f}}, false},
    {"XFallingWithI", {{1, 0}, {0, 0}, {0, 1}, {1, 1}}, false},
    {"CollapsedTopEdge", {{0, 0}, {2, 0}, {1, 1}, {1, 1}}, true},
};

void PrintTo(const TQuadCase& row, std::ostream* out) { *out << row.name; }

class QuadCell : public ::testing::TestWithParam<TQuadCase> {};

TEST_P(QuadCell, CornersMapExactly) {
    const TQuadCase& row = GetParam();
    const TCellQuad& q = row.quad;
    EXPECT_EQ(QuadCoordinates(q, q.P00), Vector2(0, 0));
    EXPECT_EQ(QuadCoordinates(q, q.P10), Vector2(1, 0));
    // With P11 equal to P01 one position has both (1, 1) and (0, 1) as its coordinates, so neither
    // can be demanded.
    if (!row.collapsedTop) {
        EXPECT_EQ(QuadCoordinates(q, q.P11), Vector2(1, 1));
        EXPECT_EQ(QuadCoordinates(q, q.P01), Vector2(0, 1));
    }
    for (TVector2 corner : {q.P00, q.P10, q.P11, q.P01}) EXPECT_TRUE(QuadContains(q, corner));
}

TEST_P(QuadCell, InverseMapUndoesTheBilinearMap) {
    const TQuadCase& row = GetParam();
    const std::vector<TVector2> locals{{0.5f, 0.5f}, {0.25f, 0.75f}, {0.9f, 0.05f}, {0.5f, 0},
                                       {1, 0.3f},    {0.02f, 0.98f}, {0.7f, 0.999f}};
    for (TVector2 local : locals) {
        // The collapsed cell is 2 * (1 - t) wide, 0.002 at t 0.999, so rounding of p moves s by
        // too much for the bound of 1e-4 below.
        if (row.collapsedTop && local.y > 0.99f) continue;
        const TVector2 p = QuadPoint(row.quad, local);
        SCOPED_TRACE(::testing::Message() << "s " << local.x << " t " << local.y);
        const TVector2 found = QuadCoordinates(row.quad, p);
        // p itself is rounded to float: compare where the found coordinates lead.
        const TVector2 back = QuadPoint(row.quad, found);
        // The P00 to P11 diagonal makes the tolerance follow the cell's size: for LargeUnits it is
        // about 1118, which allows about 0.002. The second term covers the float rounding of a
        // position far from the origin.
        const float size = std::hypot(row.quad.P11.x - row.quad.P00.x, row.quad.P11.y - row.quad.P00.y);
        EXPECT_NEAR(back.x, p.x, 2e-6f * size + 1e-6f * std::fabs(p.x));
        EXPECT_NEAR(back.y, p.y, 2e-6f * size + 1e-6f * std::fabs(p.y));
        EXPECT_NEAR(found.x, local.x, 1e-4f);
        EXPECT_NEAR(found.y, local.y, 1e-4f);
    }
}

TEST_P(QuadCell, ContainsInsideNotOutside) {
    const TQuadCase& row = GetParam();
    for (TVector2 local : {TVector2{0.5f, 0.5f}, {0.1f, 0.9f}, {0.95f, 0.05f}})
        EXPECT_TRUE(QuadContains(row.quad, QuadPoint(row.quad, local)));
    // QuadPoint carries on past 0..1, so it also yields points outside: (1.05, 0.5) is a twentieth
    // of a cell beyond the edge from P10 to P11.
    for (TVector2 local : {TVector2{1.05f, 0.5f}, {-0.05f, 0.5f}, {0.5f, -0.05f}, {0.3f, 1.1f}, {2, 2}})
        EXPECT_FALSE(QuadContains(row.quad, QuadPoint(row.quad, local))) << local.x << " " << local.y;
}

TEST_P(QuadCell, LinearFieldsAreReproduced) {
    // A field linear in x and y is bilinear in the cell coordinates of any
    // quadrilateral, so interpolation must give it back.
    const TCellQuad& q = GetParam().quad;
    auto field = [](TVector2 p) { return 2.0 * p.x - 3.0 * p.y + 0.5; };
    auto at = [&](TVector2 p) { return static_cast<float>(field(p)); };
    for (TVector2 local : {TVector2{0.5f, 0.5f}, {0.2f, 0.7f}, {0.85f, 0.15f}}) {
        const TVector2 p = QuadPoint(q, local);
        const std::optional<float> value =
            BlendCorners(at(q.P00), at(q.P10), at(q.P11), at(q.P01), QuadCoordinates(q, p));
        ASSERT_TRUE(value.has_value());
        // Corner values are rounded to float, so the allowed error grows with them: LargeUnits has
        // 17700.5 and 18200.5 at the two corners, a scale of 35902 and a tolerance of about 0.36.
        // The 1 keeps it above zero where the field vanishes.
        const double scale = std::fabs(field(q.P00)) + std::fabs(field(q.P11)) + 1;
        EXPECT_NEAR(*value, field(p), 1e-5 * scale);
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, QuadCell, ::testing::ValuesIn(kQuads),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain test that shares a name with the fixture but takes no parameter; its cells would break
// the checks made of the quads in the table.
TEST(QuadCell, AFoldedAndAFlatCell) {
    // A dart with its reflex corner at P11: the notch is outside.
    const TCellQuad dart{{0, 0}, {4, 0}, {1, 1}, {0, 4}};
    EXPECT_TRUE(QuadContains(dart, Vector2(0.5f, 0.5f)));
    // The edge from (4, 0) to (1, 1) is at y 0.5 above x 2.5, so 0.3 lies just inside the dart's
    // thin arm.
    EXPECT_TRUE(QuadContains(dart, Vector2(2.5f, 0.3f)));
    EXPECT_FALSE(QuadContains(dart, Vector2(2, 2)));
    // A cell of no area holds nothing, not even its own corners.
    const TCellQuad flat{{0, 0}, {1, 0}, {2, 0}, {1, 0}};
    EXPECT_FALSE(QuadContains(flat, Vector2(1, 0)));
}

TEST(BlendCorners, ExactAtCornersAndNoDataForNonFiniteCorners) {
    EXPECT_EQ(BlendCorners(1.1f, 2.2f, 3.3f, 4.4f, {0, 0}), 1.1f);
    EXPECT_EQ(BlendCorners(1.1f, 2.2f, 3.3f, 4.4f, {1, 0}), 2.2f);
    EXPECT_EQ(BlendCorners(1.1f, 2.2f, 3.3f, 4.4f, {1, 1}), 3.3f);
    EXPECT_EQ(BlendCorners(1.1f, 2.2f, 3.3f, 4.4f, {0, 1}), 4.4f);
    EXPECT_FLOAT_EQ(*BlendCorners(0, 1, 3, 2, {0.5f, 0.5f}), 1.5f);
    // A corner that is not finite takes away the value of the whole cell, however little it
    // weighs: here P00 counts for 0.01, and in the next line the infinite corner has a weight of
    // zero.
    EXPECT_FALSE(BlendCorners(kNaN, 1, 1, 1, {0.9f, 0.9f}).has_value());
    EXPECT_FALSE(BlendCorners(1, std::numeric_limits<float>::infinity(), 1, 1, {0, 0}).has_value());
}

TEST(BlendCorners, ContinuousAcrossASharedEdge) {
    // Two cells of a skewed grid share the edge from (2, 0) to (2.5, 1).
    const TCellQuad left{{0, 0}, {2, 0}, {2.5f, 1}, {0.2f, 1.3f}};
    // The left cell's P10 and P11 are this cell's P00 and P01, so v10 and v11 must be passed in
    // those places. At along 0.1 both sides should give 0.9 * 5 + 0.1 * -2 = 4.3, whatever the far
    // corners hold.
    const TCellQuad right{{2, 0}, {4, 0.4f}, {3.6f, 1.5f}, {2.5f, 1}};
    const float v00 = 1, v10 = 5, v11 = -2, v01 = 3, w10 = 7, w11 = 0.5f;
    for (float along : {0.1f, 0.37f, 0.8f}) {
        const TVector2 p = QuadPoint(left, Vector2(1, along));
        const float fromLeft = *BlendCorners(v00, v10, v11, v01, QuadCoordinates(left, p));
        const float fromRight = *BlendCorners(v10, w10, w11, v11, QuadCoordinates(right, p));
        EXPECT_NEAR(fromLeft, fromRight, 1e-5f);
    }
}

// ---------------------------------------------------------------------------
// Walking.

struct TWalkCase {
    const char* name;
    std::function<TGridData()> grid;
    // May lie outside the grid; the walk is then expected to find the cell without a start.
    TPoint from;
    // Gets the cells, so that a case can name its target by cell and leave the coordinates to
    // QuadPoint.
    std::function<TVector2(const TGridCells&)> position;
    TWalkOutcome outcome;
    TPoint cell;  // where an Inside walk ends
};

TVector2 InCell(const TGridCells& cells, TPoint cell, TVector2 local = {0.3f, 0.6f}) {
    return QuadPoint(cells.Quad(cell), local);
}
TVector2 Polar(double r, double radians) {
    return {static_cast<float>(r * std::cos(radians)), static_cast<float>(r * std::sin(radians))};
}

TGridData Annulus() { return CellFieldGrid(TFieldKind::Annulus, 41, 9); }
TGridData RotatedGyre() { return CellFieldGrid(TFieldKind::DoubleGyre, 33, 17, 30); }
TGridData Channel() { return CellFieldGrid(TFieldKind::Channel, 161, 21); }
TGridData WithNaNColumn() {
    const TGridData grid = CellFieldGrid(TFieldKind::DoubleGyre, 9, 5);
    // The points are shared and const, so they are copied before being changed. Point column 4
    // belongs to cell columns 3 and 4, which lose their data and cut the grid in two: cell columns
    // 0 to 2 and 5 to 7 remain.
    std::vector<TVector3> points(*grid.Points);
    for (int32_t j = 0; j < 5; ++j) points[4 + j * 9].x = kNaN;
    return MakeGrid(9, 5, points);
}

void PrintTo(const TWalkCase& row, std::ostream* out) { *out << row.name; }

class CellWalk : public ::testing::TestWithParam<TWalkCase> {};

TEST_P(CellWalk, EndsAsExpected) {
    const TWalkCase& row = GetParam();
    const TGridCells cells(row.grid());
    const TVector2 p = row.position(cells);
    const TCellWalk walk = cells.Walk(row.from, p);
    ASSERT_EQ(walk.Outcome, row.outcome);
    // For the other outcomes the table's cell is a mere filler, so the place where the walk
    // stopped is not compared here; WalkPath does that.
    if (row.outcome != TWalkOutcome::Inside) return;
    EXPECT_EQ(walk.Cell, row.cell);
    EXPECT_TRUE(cells.Contains(walk.Cell, p));
    const TVector2 back = QuadPoint(cells.Quad(walk.Cell), walk.Local);
    EXPECT_NEAR(back.x, p.x, 1e-5f);
    EXPECT_NEAR(back.y, p.y, 1e-5f);
}

// Going from {0, 0} to {190, 2} crosses at least 192 edges, more than the walk may take, so it
// gives up as Lost. In the annulus 10.5 / 40 of a turn is the middle of cell column 10, which puts
// the targets straight beyond the wall next to the start. IntoCellsWithoutData aims at a cell that
// does have data, but the column without data lies between, and a walk does not cross it.
// Positions that are not finite count as outside the grid.
INSTANTIATE_TEST_SUITE_P(
    Grids, CellWalk,
    ::testing::Values(
        TWalkCase{"StaysInItsCell", RotatedGyre, {4, 4}, [](auto& c) { return InCell(c, {4, 4}); },
                  TWalkOutcome::Inside, {4, 4}},
        TWalkCase{"ToTheNextCell", RotatedGyre, {4, 4}, [](auto& c) { return InCell(c, {5, 4}); },
                  TWalkOutcome::Inside, {5, 4}},
        TWalkCase{"AcrossACorner", RotatedGyre, {4, 4}, [](auto& c) { return InCell(c, {3, 3}); },
                  TWalkOutcome::Inside, {3, 3}},
        TWalkCase{"ManyCellsAway", RotatedGyre, {0, 0}, [](auto& c) { return InCell(c, {20, 12}); },
                  TWalkOutcome::Inside, {20, 12}},
        TWalkCase{"TooFarForTheStepBound", [] { return CellFieldGrid(TFieldKind::DoubleGyre, 201, 5); },
                  {0, 0}, [](auto& c) { return InCell(c, {190, 2}); }, TWalkOutcome::Lost, {}},
        TWalkCase{"AcrossTheAnnulusSeam", Annulus, {39, 3}, [](auto& c) { return InCell(c, {0, 3}); },
                  TWalkOutcome::Inside, {0, 3}},
        TWalkCase{"BackAcrossTheSeam", Annulus, {0, 5}, [](auto& c) { return InCell(c, {38, 5}); },
                  TWalkOutcome::Inside, {38, 5}},
        TWalkCase{"OutThroughTheOuterWall", Annulus, {10, 7}, [](auto&) { return Polar(1.02, 0.1 + 2 * std::numbers::pi * 10.5 / 40); },
                  TWalkOutcome::LeftGrid, {}},
        TWalkCase{"IntoTheHole", Annulus, {10, 0}, [](auto&) { return Polar(0.3, 0.1 + 2 * std::numbers::pi * 10.5 / 40); },
                  TWalkOutcome::LeftGrid, {}},
        TWalkCase{"IntoTheBump", Channel, {62, 0}, [](auto&) { return Vector2(3.14f, 0.25f); },
                  TWalkOutcome::LeftGrid, {}},
        TWalkCase{"OverTheBump", Channel, {62, 0}, [](auto& c) { return InCell(c, {63, 1}); },
                  TWalkOutcome::Inside, {63, 1}},
        TWalkCase{"OutAtTheChannelEnd", Channel, {159, 10}, [](auto&) { return Vector2(8.01f, 0.5f); },
                  TWalkOutcome::LeftGrid, {}},
        TWalkCase{"IntoCellsWithoutData", WithNaNColumn, {2, 2}, [](auto& c) { return InCell(c, {5, 2}, {0.9f, 0.5f}); },
                  TWalkOutcome::LeftGrid, {}},
        TWalkCase{"NaNPosition", RotatedGyre, {4, 4}, [](auto&) { return Vector2(kNaN, 0.5f); },
                  TWalkOutcome::LeftGrid, {}},
        TWalkCase{"InfinitePosition", RotatedGyre, {4, 4},
                  [](auto&) { return Vector2(0.5f, std::numeric_limits<float>::infinity()); },
                  TWalkOutcome::LeftGrid, {}},
        TWalkCase{"StartOutsideTheGridLocates", RotatedGyre, {-1, 7}, [](auto& c) { return InCell(c, {9, 9}); },
                  TWalkOutcome::Inside, {9, 9}}),
    [](const auto& info) { return std::string(info.param.name); });

// The cell with the larger (j, i) among those that hold p, by looking at all.
TCellWalk BruteForceLocate(const TGridCells& cells, TVector2 p) {
    TCellWalk found;
    // Both indices rise and a later hit replaces an earlier one, so the loops must not stop at the
    // first cell found. The local position stays unset and cannot be compared.
    for (int32_t j = 0; j < cells.CellsJ(); ++j)
        for (int32_t i = 0; i < cells.CellsI(); ++i)
            if (cells.Contains({i, j}, p)) found = {TWalkOutcome::Inside, {i, j}, {}};
    return found;
}

class Locate : public ::testing::TestWithParam<std::pair<const char*, TGridData (*)()>> {};

TEST_P(Locate, AgreesWithLookingAtEveryCell) {
    const TGridCells cells(GetParam().second());
    std::mt19937 random(7);
    // One box for the four grids, wide enough for the channel's 0 to 8; on the smaller grids many
    // points fall outside and test that answer.
    std::uniform_real_distribution<float> x(-1.2f, 8.2f), y(-1.2f, 1.2f);
    for (int n = 0; n < 2000; ++n) {
        const TVector2 p{x(random), y(random)};
        const TCellWalk expected = BruteForceLocate(cells, p);
        const TCellWalk found = cells.Locate(p);
        ASSERT_EQ(found.Outcome, expected.Outcome) << p.x << " " << p.y;
        if (found.Outcome == TWalkOutcome::Inside) {
            EXPECT_EQ(found.Cell, expected.Cell);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, Locate,
                         ::testing::Values(std::pair{"Annulus", &Annulus}, std::pair{"RotatedGyre", &RotatedGyre},
                                           std::pair{"Channel", &Channel}, std::pair{"NaNColumn", &WithNaNColumn}),
                         [](const auto& info) { return std::string(info.param.first); });

// The walk's rule spelled out: from a cell that does not hold p, on to the
// neighbour across the edge p lies farthest beyond, by signed distance.
TCellWalk WalkByDistances(const TGridCells& cells, TPoint from, TVector2 p) {
    // Written for clarity as a reference for Walk. The step bound is the same, and a cell is
    // tested before each move, so a walk that enters the right cell with its last move still ends
    // as Lost.
    TPoint cell = from;
    for (int32_t step = 0; step < TGridCells::kMaxWalkSteps; ++step) {
        if (cells.Contains(cell, p)) return {TWalkOutcome::Inside, cell, {}};
        const int orientation = cells.Shape(cell).Orientation;
        // Without an orientation the edges have no outer side, so no direction can be chosen.
        if (orientation == 0) return {TWalkOutcome::Lost, cell, {}};
        const TCellQuad quad = cells.Quad(cell);
        // In order round the cell, so edge k runs from corner k to corner k + 1. The cast to
        // TCellSide below relies on the sides being numbered in this same order.
        const TVector2 corners[4] = {quad.P00, quad.P10, quad.P11, quad.P01};
        double deepest = 0;
        std::optional<TPoint> next;
        for (int k = 0; k < 4; ++k) {
            const double ax = corners[k].x, ay = corners[k].y;
            const double ex = corners[(k + 1) % 4].x - ax, ey = corners[(k + 1) % 4].y - ay;
            const double length = std::sqrt(ex * ex + ey * ey);
            // A collapsed edge has no direction, and its length would be a divisor of zero.
            if (length == 0) continue;
            // The cross product is positive to the left of the edge, which is inside when the
            // corners run anticlockwise; the orientation turns the sign for the others. For the
            // unit square's bottom edge and p at (0.5, -0.2) it is -0.2, so p lies 0.2 beyond.
            const double beyond = -orientation * (ex * (p.y - ay) - ey * (p.x - ax)) / length;
            if (beyond <= deepest) continue;
            // deepest is raised only when there is a neighbour, so an edge on the grid's border
            // does not hide a shallower one that leads on. The walk leaves the grid when none of
            // the edges p lies beyond has a neighbour.
            if (const std::optional<TPoint> neighbour = cells.Neighbour(cell, static_cast<TCellSide>(k))) {
                deepest = beyond;
                next = neighbour;
            }
        }
        if (!next) return {TWalkOutcome::LeftGrid, cell, {}};
        cell = *next;
    }
    return {TWalkOutcome::Lost, cell, {}};
}

// Cells of very different shapes: a gyre grid with every point moved by up
// to a third of a cell.
TGridData JitteredGyre() {
    const TGridData grid = CellFieldGrid(TFieldKind::DoubleGyre, 25, 13, 20);
    std::vector<TVector3> points(*grid.Points);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> jitter(-0.025f, 0.025f);
    // Points are moved, not cells, so neighbouring cells keep sharing their corners and no gaps
    // open between them.
    for (TVector3& point : points) point.x += jitter(random), point.y += jitter(random);
    return MakeGrid(25, 13, points);
}

class WalkPath : public ::testing::TestWithParam<std::pair<const char*, TGridData (*)()>> {};

// Walks from cells a few cells away to points in cells and to points
// anywhere around the grid, most of them across cell corners where p lies
// beyond two edges at once: every walk takes the rule's path to the same
// end, the same last cell where it leaves the grid or runs out of steps.
TEST_P(WalkPath, FollowsTheFarthestEdge) {
    const TGridCells cells(GetParam().second());
    // The range takes point indices and includes its upper end; there is one more point than cells
    // along each axis, so these counts name the last point.
    const TPointBounds bounds = cells.PointBounds({0, 0}, {cells.CellsI(), cells.CellsJ()});
    const float marginX = 0.1f * (bounds.High.x - bounds.Low.x), marginY = 0.1f * (bounds.High.y - bounds.Low.y);
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> column(0, cells.CellsI() - 1), row(0, cells.CellsJ() - 1), offset(-5, 5);
    std::uniform_real_distribution<float> local(0.0f, 1.0f);
    std::uniform_real_distribution<float> x(bounds.Low.x - marginX, bounds.High.x + marginX);
    std::uniform_real_distribution<float> y(bounds.Low.y - marginY, bounds.High.y + marginY);
    int outcomes[3] = {};
    for (int n = 0; n < 6000; ++n) {
        // Draws inside braces are made from left to right, so the sequence is well defined; as
        // function arguments their order would be open. The start is then moved by up to five
        // cells along each axis and kept inside the grid.
        const TPoint near{column(random), row(random)};
        const TPoint from{std::clamp(near.x + offset(random), 0, cells.CellsI() - 1),
                          std::clamp(near.y + offset(random), 0, cells.CellsJ() - 1)};
        const bool inCell = n % 2 == 0;
        // A start without data has no shape to walk from, and a target cell without data would
        // make p itself NaN.
        if (!cells.HasData(from) || (inCell && !cells.HasData(near))) continue;
        const TVector2 p = inCell ? QuadPoint(cells.Quad(near), {local(random), local(random)})
                                      : TVector2{x(random), y(random)};
        const TCellWalk expected = WalkByDistances(cells, from, p);
        const TCellWalk walk = cells.Walk(from, p);
        ASSERT_EQ(walk.Outcome, expected.Outcome) << "from " << from.x << "," << from.y << " to " << p.x << " " << p.y;
        // The cell is compared for the other outcomes too, which pins down the path and not merely
        // its result.
        EXPECT_EQ(walk.Cell, expected.Cell) << "from " << from.x << "," << from.y << " to " << p.x << " " << p.y;
        ++outcomes[static_cast<int>(walk.Outcome)];
    }
    // Makes sure that both walks that arrive and walks that fail were seen in numbers, despite the
    // pairs skipped above.
    EXPECT_GT(outcomes[static_cast<int>(TWalkOutcome::Inside)], 1000);
    EXPECT_GT(outcomes[static_cast<int>(TWalkOutcome::LeftGrid)] + outcomes[static_cast<int>(TWalkOutcome::Lost)], 500);
}

INSTANTIATE_TEST_SUITE_P(Grids, WalkPath,
                         ::testing::Values(std::pair{"Annulus", &Annulus}, std::pair{"JitteredGyre", &JitteredGyre},
                                           std::pair{"NaNColumn", &WithNaNColumn}),
                         [](const auto& info) { return std::string(info.param.first); });

// ---------------------------------------------------------------------------
// Bounds of index ranges.

uint32_t BitsOf(float v) {
    // Comparing floats with == would take +0 and -0 for equal, while their bits differ in the
    // sign. Copying the bytes is the defined way to read them.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Points at random with every kind the scan treats apart: +0 and -0 as
// least and greatest coordinates, NaN and infinite points, and a corner
// block without any finite point.
TGridData BoundsGrid(int32_t dimX, int32_t dimY) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(0.0f, 1.0f);
    std::uniform_int_distribution<int> kind(0, 19);
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    std::vector<TVector3> points;
    for (int32_t j = 0; j < dimY; ++j)
        for (int32_t i = 0; i < dimX; ++i) {
            // x lies in 0..1 and y in -1..0, so a zero is the least x and the greatest y. That
            // makes the sign of a zero show up in the bounds. Six of the twenty kinds change the
            // point, the others leave it as drawn.
            TVector3 p{coordinate(random), -coordinate(random), 0};
            switch (kind(random)) {
                case 0: p.x = 0.0f; break;
                case 1: p.x = -0.0f; break;
                case 2: p.y = 0.0f; break;
                case 3: p.y = -0.0f; break;
                case 4: p.x = kNaN; break;
                case 5: p.y = kInfinity; break;
                default: break;
            }
            // Comes after the switch so that it overrides it: the first 20 x 20 points must all
            // lack a finite x for the ranges inside them to be empty.
            if (i < 20 && j < 20) p.x = kNaN;
            points.push_back(p);
        }
    return MakeGrid(dimX, dimY, std::move(points));
}

TEST(PointBounds, AreTheScansBoundsToTheBit) {
    const TGridData grid = BoundsGrid(53, 37);
    const TGridCells cells(grid);
    std::mt19937 random(9);
    std::uniform_int_distribution<int32_t> column(0, 52), row(0, 36);
    // Picked by hand: the whole grid, the block without finite points, a single point of it, a
    // range whose first column lies past its last, and one that starts inside the block and
    // reaches out of it. The random ranges below are put in order first.
    std::vector<std::pair<TPoint, TPoint>> ranges = {
        {{0, 0}, {52, 36}}, {{0, 0}, {19, 19}}, {{5, 5}, {5, 5}}, {{30, 2}, {29, 30}}, {{16, 16}, {47, 31}}};
    for (int n = 0; n < 400; ++n) {
        const int32_t i0 = column(random), i1 = column(random), j0 = row(random), j1 = row(random);
        ranges.push_back({{std::min(i0, i1), std::min(j0, j1)}, {std::max(i0, i1), std::max(j0, j1)}});
    }
    int empty = 0;
    for (const auto& [low, high] : ranges) {
        const TPointBounds expected = FinitePointBounds(grid, low, high);
        const TPointBounds found = cells.PointBounds(low, high);
        const std::string range = std::to_string(low.x) + "," + std::to_string(low.y) + " .. " +
                                  std::to_string(high.x) + "," + std::to_string(high.y);
        ASSERT_EQ(found.Empty, expected.Empty) << range;
        // Checked for empty ranges as well, so Low and High must match the scan even where there
        // is nothing to bound.
        EXPECT_EQ(BitsOf(found.Low.x), BitsOf(expected.Low.x)) << range;
        EXPECT_EQ(BitsOf(found.Low.y), BitsOf(expected.Low.y)) << range;
        EXPECT_EQ(BitsOf(found.High.x), BitsOf(expected.High.x)) << range;
        EXPECT_EQ(BitsOf(found.High.y), BitsOf(expected.High.y)) << range;
        empty += found.Empty;
    }
    EXPECT_GT(empty, 0);
}

TEST(Locate, FoldedCellsGiveTheLargerIndex) {
    // Columns at x = 0, 2, 1: the second cell folds back over the first.
    const TGridCells cells(MakeGrid(3, 2, {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0}, {1, 1, 0}}));
    // The first cell spans x 0 to 2 and the second 2 back to 1, so 0.5 lies in the first alone and
    // 1.5 in both, where the larger index wins.
    EXPECT_EQ(cells.Locate(Vector2(0.5f, 0.5f)).Cell, MakePoint(0, 0));
    EXPECT_EQ(cells.Locate(Vector2(1.5f, 0.5f)).Cell, MakePoint(1, 0));
    EXPECT_EQ(cells.Locate(Vector2(2.5f, 0.5f)).Outcome, TWalkOutcome::LeftGrid);
}

// A grid large enough that its cells are surveyed and indexed in several
// bands, folded along j so that every point lies in a cell of the lower
// rows and in one of the upper rows, in bands far apart.
TGridData FoldedLargeGrid(int32_t dimX, int32_t dimY) {
    std::vector<TVector3> points;
    const int32_t fold = dimY / 2;
    for (int32_t j = 0; j < dimY; ++j)
        for (int32_t i = 0; i < dimX; ++i) {
            const float y = j < fold ? static_cast<float>(j) : static_cast<float>(2 * fold - j) - 0.25f;
            points.push_back(Vector3(static_cast<float>(i) + 0.125f * static_cast<float>(j % 3), y, 0));
        }
    return MakeGrid(dimX, dimY, std::move(points));
}

// The cell a scan of every cell finds: the last (largest index) holding p.
std::optional<TPoint> LastCellHolding(const TGridCells& cells, TVector2 p) {
    for (int32_t j = cells.CellsJ() - 1; j >= 0; --j)
        for (int32_t i = cells.CellsI() - 1; i >= 0; --i)
            if (cells.Contains({i, j}, p)) return MakePoint(i, j);
    return std::nullopt;
}

TEST(Locate, OnALargeFoldedGridFindsTheCellAScanFinds) {
    const TGridData grid = FoldedLargeGrid(1200, 700);
    const TGridCells cells(grid);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(0.5f, 1198.0f), y(0.5f, 340.0f);
    for (int n = 0; n < 12; ++n) {
        const TVector2 p{x(random), y(random)};
        const std::optional<TPoint> expected = LastCellHolding(cells, p);
        ASSERT_TRUE(expected.has_value());
        ASSERT_GE(expected->y, 350);  // the fold's cell wins
        const TCellWalk found = cells.Locate(p);
        ASSERT_EQ(found.Outcome, TWalkOutcome::Inside);
        EXPECT_EQ(found.Cell, *expected) << p.x << ", " << p.y;
    }
    const TPointBounds whole = cells.PointBounds({0, 0}, {1199, 699});
    const TPointBounds scanned = FinitePointBounds(grid, {0, 0}, {1199, 699});
    EXPECT_EQ(BitsOf(whole.Low.x), BitsOf(scanned.Low.x));
    EXPECT_EQ(BitsOf(whole.High.x), BitsOf(scanned.High.x));
    EXPECT_EQ(BitsOf(whole.High.y), BitsOf(scanned.High.y));
}

// A large grid whose middle rows hold no data, enough of them that one band
// of the index has no cell with data at all: points below, above and in the
// gap find what a scan of every cell finds.
TEST(Locate, OnALargeGridWithABandWithoutDataFindsTheCellAScanFinds) {
    constexpr int32_t kDimX = 1200, kDimY = 700, kFirstGapRow = 220, kLastGapRow = 480;
    std::vector<TVector3> points;
    for (int32_t j = 0; j < kDimY; ++j)
        for (int32_t i = 0; i < kDimX; ++i) {
            const bool gap = j >= kFirstGapRow && j <= kLastGapRow;
            const float x = static_cast<float>(i) + 0.25f * static_cast<float>(j % 2);
            points.push_back(gap ? Vector3(NAN, NAN, 0) : Vector3(x, static_cast<float>(j), 0));
        }
    const TGridCells cells(MakeGrid(kDimX, kDimY, std::move(points)));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(0.5f, 1198.0f), y(0.5f, 698.0f);
    int inside = 0, outside = 0;
    for (int n = 0; n < 16; ++n) {
        const TVector2 p{x(random), y(random)};
        const std::optional<TPoint> expected = LastCellHolding(cells, p);
        const TCellWalk found = cells.Locate(p);
        ASSERT_EQ(found.Outcome == TWalkOutcome::Inside, expected.has_value()) << p.x << ", " << p.y;
        if (!expected) {
            ++outside;
            continue;
        }
        ++inside;
        EXPECT_EQ(found.Cell, *expected) << p.x << ", " << p.y;
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
}

TEST(Locate, NoCellsNoAnswer) {
    // One column of points makes no cell, since a cell needs two. Even a position exactly on a
    // grid point is then outside, and a walk from {0, 0} has no cell to start in.
    const TGridCells cells(MakeGrid(1, 3, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}));
    EXPECT_EQ(cells.Locate(Vector2(0, 1)).Outcome, TWalkOutcome::LeftGrid);
    EXPECT_EQ(cells.Walk({0, 0}, Vector2(0, 1)).Outcome, TWalkOutcome::LeftGrid);
}

// ---------------------------------------------------------------------------
// Sampling through the cells.

TEST(CellField, RotatedGyreSamplesTheSameFlow) {
    // The gyre and the same gyre turned by 30 degrees about its centre (1, 0.5):
    // at corresponding points the velocity turns with the grid and the
    // pressure stays.
    const TFieldData straight = LoadField(CellFieldOptions(TFieldKind::DoubleGyre, 65, 33), 0);
    const TFieldData turned = LoadField(CellFieldOptions(TFieldKind::DoubleGyre, 65, 33, 30), 0);
    const TGridCells straightCells(straight.Grid), turnedCells(turned.Grid);
    const TCellField straightField(straight.Grid, straight.Data), turnedField(turned.Grid, turned.Data);
    const double a = 30 * std::numbers::pi / 180;
    // Positions turn about the gyre's centre; velocities are directions and must not be shifted,
    // so they are turned with a centre of (0, 0).
    auto turn = [&](TVector2 v, TVector2 centre) {
        const double x = v.x - centre.x, y = v.y - centre.y;
        return TVector2{static_cast<float>(std::cos(a) * x - std::sin(a) * y + centre.x),
                        static_cast<float>(std::sin(a) * x + std::cos(a) * y + centre.y)};
    };
    std::mt19937 random(11);
    // Stays 0.01 away from the border, so that rounding in the turned position cannot push it off
    // the grid.
    std::uniform_real_distribution<float> x(0.01f, 1.99f), y(0.01f, 0.99f);
    for (int n = 0; n < 500; ++n) {
        const TVector2 p{x(random), y(random)};
        const TCellWalk a0 = straightCells.Locate(p);
        const TCellWalk b0 = turnedCells.Locate(turn(p, {1, 0.5f}));
        ASSERT_EQ(a0.Outcome, TWalkOutcome::Inside);
        ASSERT_EQ(b0.Outcome, TWalkOutcome::Inside);
        const TVector2 va = *straightField.Velocity(a0.Cell, a0.Local);
        const TVector2 vb = *turnedField.Velocity(b0.Cell, b0.Local);
        const TVector2 expected = turn(va, {0, 0});
        EXPECT_NEAR(vb.x, expected.x, 2e-5f);
        EXPECT_NEAR(vb.y, expected.y, 2e-5f);
        EXPECT_NEAR(*turnedField.Value(b0.Cell, b0.Local, 3), *straightField.Value(a0.Cell, a0.Local, 3), 1e-4f);
    }
}

TEST(CellField, NoDataOutsideTheGridOrWhereAValueIsNotFinite) {
    const TGridData grid = MakeGrid(2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    // Four records of four floats, one for each point in the order of the grid. Field 3 holds 3,
    // 6, 9 and 12, which average to 7.5 in the middle of the cell.
    const std::vector<float> values{1, 2, 0, 3, 4, 5, 0, 6, 7, kNaN, 0, 9, 10, 11, 0, 12};
    std::shared_ptr<float[]> array(new float[values.size()]);
    std::copy(values.begin(), values.end(), array.get());
    const TCellField field(grid, TDataSet(array, values.size()));
    EXPECT_FLOAT_EQ(*field.Value({0, 0}, {0.5f, 0.5f}, 3), 7.5f);
    EXPECT_EQ(*field.Value({0, 0}, {1, 1}, 0), 10.0f);
    EXPECT_FALSE(field.Velocity({0, 0}, {0.1f, 0.1f}).has_value());  // v of (0, 1) is NaN
    // Two by two points make one cell, {0, 0}, so {1, 0} does not exist.
    EXPECT_FALSE(field.Value({1, 0}, {0, 0}, 0).has_value());
    EXPECT_FALSE(field.Value({0, 0}, {0, 0}, 4).has_value());  // past the record
    // Eight floats hold the records of the lower two points only. The cell's upper corners have
    // none, so there is no value even at (0, 0), where they would weigh nothing.
    const TCellField shortField(grid, TDataSet(array, 8));
    EXPECT_FALSE(shortField.Value({0, 0}, {0, 0}, 0).has_value());
}

}  // namespace
