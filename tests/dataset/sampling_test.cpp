/*
 * Checks how a velocity is interpolated between grid points, on single cells built in memory so
 * that each expected number can be worked out by hand. Two small structs hold a grid with its
 * data, and tables of cases name a point and the columns and rows to interpolate between.
 * InterpolateVector is checked first, then compared with TFieldSampler on a very thin cell and on
 * cells with a missing corner. The last tests cover lookups outside the grid and a cell without
 * width.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "dataset/vis.h"

namespace {

// A 2 x 2 grid on the unit square with corner velocities
// V00 = (1, 0), V10 = (0, 1), V01 = (0, 0), V11 = (1, 1).
struct TUnitCell {
    TGridData grid;
    TDataSet data;
    TUnitCell() {
        // Assigns only the header part of the grid; the points are set separately. One additional
        // field makes each record four floats long.
        static_cast<TGridHeader&>(grid) = TGridHeader{2, 2, 1, 1, 1, 1.0f};
        grid.Points = std::make_shared<const std::vector<TVector3>>(
            std::vector<TVector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
        // Records run along x first: (0, 0), (1, 0), (0, 1), (1, 1). Each holds three velocity
        // components and then the field, so the field of (1, 0) is 6.
        const std::vector<float> values{1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 0, 7, 1, 1, 0, 8};
        std::shared_ptr<float[]> array(new float[values.size()]);
        std::copy(values.begin(), values.end(), array.get());
        data = TDataSet(array, values.size());
    }
    // The defaults span the whole cell. The first index of each pair is the base point and the
    // second its neighbour, which may lie on either side.
    TVector2 At(float x, float y, int i0 = 0, int i1 = 1, int j0 = 0, int j1 = 1) const {
        return InterpolateVector(grid, data, i0, i1, j0, j1, Vector2(x, y));
    }
};

struct TInterpolationCase {
    const char* name;
    float x, y;
    // Equal indices switch off interpolation along that axis, leaving an edge or a single point.
    int i0, i1, j0, j1;
    TVector2 expected;
};

class Interpolation : public ::testing::TestWithParam<TInterpolationCase> {};

TEST_P(Interpolation, MatchesTheCaseTable) {
    const auto& row = GetParam();
    const TVector2 result = TUnitCell().At(row.x, row.y, row.i0, row.i1, row.j0, row.j1);
    EXPECT_FLOAT_EQ(result.x, row.expected.x);
    EXPECT_FLOAT_EQ(result.y, row.expected.y);
}

// QuarterOnEdge weighs (1, 0) by 0.75 and (0, 1) by 0.25. Beyond the far edge nothing is
// extrapolated: at x = 2, y = 0.5 the answer is the mean of the two right corners, (0.5, 1). In
// OutsideGridReadsZero column 2 does not exist and reads as position 0 with velocity 0; x = 0.5 is
// then halfway from column 1 at x = 1, which gives half of (0, 1).
INSTANTIATE_TEST_SUITE_P(
    Cell, Interpolation,
    ::testing::Values(
        TInterpolationCase{"Corner00", 0, 0, 0, 1, 0, 1, {1, 0}},
        TInterpolationCase{"Corner10", 1, 0, 0, 1, 0, 1, {0, 1}},
        TInterpolationCase{"Corner01", 0, 1, 0, 1, 0, 1, {0, 0}},
        TInterpolationCase{"Corner11", 1, 1, 0, 1, 0, 1, {1, 1}},
        TInterpolationCase{"Centre", 0.5f, 0.5f, 0, 1, 0, 1, {0.5f, 0.5f}},
        TInterpolationCase{"QuarterOnEdge", 0.25f, 0, 0, 1, 0, 1, {0.75f, 0.25f}},
        TInterpolationCase{"BeyondFarEdgeX", 2, 0.5f, 0, 1, 0, 1, {0.5f, 1}},
        TInterpolationCase{"BeyondFarEdgeY", 0.5f, 2, 0, 1, 0, 1, {0.5f, 0.5f}},
        TInterpolationCase{"BeyondFarCorner", 2, 2, 0, 1, 0, 1, {1, 1}},
        TInterpolationCase{"SinglePoint", 0.7f, 0.2f, 0, 0, 0, 0, {1, 0}},
        TInterpolationCase{"ColumnOnly", 0, 0.25f, 0, 0, 0, 1, {0.75f, 0}},
        TInterpolationCase{"ColumnOnlyBeyond", 0, 3, 0, 0, 0, 1, {0, 0}},
        TInterpolationCase{"RowOnly", 0.5f, 0, 0, 1, 0, 0, {0.5f, 0.5f}},
        TInterpolationCase{"RowOnlyBeyond", 4, 0, 0, 1, 0, 0, {0, 1}},
        TInterpolationCase{"MirroredAtNeighbour", 0, 0, 1, 0, 0, 0, {1, 0}},
        TInterpolationCase{"MirroredMidway", 0.5f, 0, 1, 0, 0, 0, {0.5f, 0.5f}},
        TInterpolationCase{"OutsideGridReadsZero", 0.5f, 0, 1, 2, 0, 0, {0, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

// A thin cell beside a wall: rows y = 0 with v = (1, 0) and y = 1/127 with
// v = (1, -1), columns x = 0 and 1. Points inside it are interpolated, from
// either row as base, however the distances to its edges round; only points
// beyond a row hold that row's value.
struct TThinCell {
    TGridData grid;
    TDataSet data;
    TThinCell() {
        // No additional fields here, so the records below are three floats long instead of four.
        static_cast<TGridHeader&>(grid) = TGridHeader{2, 2, 1, 0, 1, 1.0f};
        // 1/127 has no exact binary form, so distances to the two rows are subject to rounding.
        const float top = 1.0f / 127.0f;
        grid.Points = std::make_shared<const std::vector<TVector3>>(
            std::vector<TVector3>{{0, 0, 0}, {1, 0, 0}, {0, top, 0}, {1, top, 0}});
        const std::vector<float> values{1, 0, 0, 1, 0, 0, 1, -1, 0, 1, -1, 0};
        std::shared_ptr<float[]> array(new float[values.size()]);
        std::copy(values.begin(), values.end(), array.get());
        data = TDataSet(array, values.size());
    }
};

struct TThinCellCase {
    const char* name;
    float y;
    // Swapping the two makes the upper row the base, which must not change the answer.
    int j0, j1;
    double expectedY;
};

class ThinCellInterpolation : public ::testing::TestWithParam<TThinCellCase> {};

TEST_P(ThinCellInterpolation, InsideIsJudgedOnTheCoordinates) {
    const auto& row = GetParam();
    const TThinCell cell;
    const TVector2 p = Vector2(0.5f, row.y);
    const TVector2 result = InterpolateVector(cell.grid, cell.data, 0, 1, row.j0, row.j1, p);
    // Both columns carry the same velocity, so x = 0.5 has no influence and v_y depends on the
    // height alone.
    EXPECT_FLOAT_EQ(result.x, 1.0f);
    EXPECT_NEAR(result.y, row.expectedY, 1e-6);
    // The sampler reads the same cell straight from the arrays.
    const TFieldSampler sampler(cell.grid, cell.data);
    // No tolerance between the two: the sampler has to give the same result as the free function,
    // not just a close one.
    EXPECT_EQ(sampler.Interpolate(0, 1, row.j0, row.j1, p), result);
}

// 0.00205923081 is 26 % of the way up: v_y = -0.00205923081 * 127.
INSTANTIATE_TEST_SUITE_P(
    Cell, ThinCellInterpolation,
    ::testing::Values(TThinCellCase{"QuarterUpFromTheLowerRow", 0.00205923081f, 0, 1, -0.261522313},
                      TThinCellCase{"QuarterUpFromTheUpperRow", 0.00205923081f, 1, 0, -0.261522313},
                      TThinCellCase{"OnTheLowerRow", 0.0f, 0, 1, 0.0},
                      TThinCellCase{"OnTheUpperRow", 1.0f / 127.0f, 1, 0, -1.0},
                      TThinCellCase{"BeyondTheUpperRow", 0.01f, 0, 1, -1.0},
                      TThinCellCase{"BeyondTheLowerRow", -0.01f, 1, 0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The unit cell with one corner velocity missing: whichever of the cell's
// corners a point reads, or is held beside, the answer has no data, through
// the free function and the sampler alike.
struct TMissingCornerCase {
    const char* name;
    int corner;  // record 0 ... 3: (0, 0), (1, 0), (0, 1), (1, 1)
    float x, y;
    int i0, i1, j0, j1;
};

class MissingCornerInterpolation : public ::testing::TestWithParam<TMissingCornerCase> {};

TEST_P(MissingCornerInterpolation, HasNoData) {
    const auto& row = GetParam();
    TUnitCell cell;
    // A fresh array is filled and put in place of the old one, since data sets hand out their
    // values for sharing and not for changing.
    std::shared_ptr<float[]> values(new float[cell.data.Length()]);
    std::copy(cell.data.Values(), cell.data.Values() + cell.data.Length(), values.get());
    // Four floats per record, so corner 3 starts at index 12. Only the x velocity is lost, and
    // that alone must leave the whole vector without data.
    values[static_cast<std::size_t>(row.corner) * 4] = std::numeric_limits<float>::quiet_NaN();
    cell.data = TDataSet(values, cell.data.Length());
    const TVector2 p = Vector2(row.x, row.y);
    EXPECT_FALSE(IsFiniteVector(InterpolateVector(cell.grid, cell.data, row.i0, row.i1, row.j0, row.j1, p)));
    // Built after the data were replaced, so that it reads the array with the gap.
    const TFieldSampler sampler(cell.grid, cell.data);
    EXPECT_FALSE(IsFiniteVector(sampler.Interpolate(row.i0, row.i1, row.j0, row.j1, p)));
}

// Several rows lose a corner that the held value would not need. In BeyondFarCorner the point (2,
// 2) is held at corner 3, yet the missing corner 0 still leaves it without data.
INSTANTIATE_TEST_SUITE_P(
    Cell, MissingCornerInterpolation,
    ::testing::Values(TMissingCornerCase{"Centre", 3, 0.5f, 0.5f, 0, 1, 0, 1},
                      TMissingCornerCase{"BeyondFarEdgeX", 0, 2, 0.5f, 0, 1, 0, 1},
                      TMissingCornerCase{"BeyondFarEdgeY", 1, 0.5f, 2, 0, 1, 0, 1},
                      TMissingCornerCase{"BeyondFarCorner", 0, 2, 2, 0, 1, 0, 1},
                      TMissingCornerCase{"BeyondFarCornerFromOpposite", 3, 2, 2, 1, 0, 1, 0},
                      TMissingCornerCase{"ColumnOnlyBeyond", 0, 0, 3, 0, 0, 0, 1},
                      TMissingCornerCase{"RowOnlyBeyond", 0, 4, 0, 0, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sampling, LookupsReadZeroOutsideTheGrid) {
    const TUnitCell cell;
    EXPECT_EQ(GridPoint(cell.grid, 1, 1), Vector3(1, 1, 0));
    EXPECT_EQ(DataValue(cell.grid, cell.data, 1, 0, 3), 6.0f);
    // One step outside the 2 x 2 grid on each of its four sides.
    for (auto [i, j] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}}) {
        EXPECT_EQ(GridPoint(cell.grid, i, j), Vector3(0, 0, 0));
        EXPECT_EQ(DataValue(cell.grid, cell.data, i, j, 0), 0.0f);
    }
    // An array shorter than the grid asks for is never read past its end.
    const TDataSet shortData = TDataSet(std::shared_ptr<const float[]>(new float[2]{1, 2}), 2);
    // Record 3, component 1 is index 3 * 4 + 1 = 13, far beyond the two floats present.
    EXPECT_EQ(DataValue(cell.grid, shortData, 1, 1, 1), 0.0f);
    EXPECT_EQ(ToHomogeneous(Vector2(2, 3)), Vector3(2, 3, 1));
}

TEST(Sampling, ZeroExtentCellRaisesInvalidOperation) {
    TUnitCell cell;
    // Both columns now lie at x = 0, so the cell has height but no width.
    cell.grid.Points = std::make_shared<const std::vector<TVector3>>(
        std::vector<TVector3>{{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}});
    try {
        // The point lies exactly on the collapsed edge, where the weight along x would be 0 / 0;
        // this has to be reported as an error and not returned as NaN.
        cell.At(0, 0.5f);
        FAIL() << "no error";
    } catch (const EQuorvelError& error) {
        // Position 0 means that the message begins with this text; what follows is left open.
        EXPECT_EQ(std::string(error.what()).find("Invalid floating point operation"), 0u);
    }
    // Beyond the collapsed edge no weight is formed: the edge value is held.
    EXPECT_FLOAT_EQ(cell.At(0.5f, 0.5f).x, 0.5f);
}

}  // namespace
