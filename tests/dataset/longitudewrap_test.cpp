// Global longitude grids: which grids lack their repeated column, the column
// added to the grid and to each timestep, and the data set that adds it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dataset/longitudewrap.h"
#include "tests/dataset/cell_fixtures.h"

namespace {

// dimX longitudes from first, spacing apart, at three latitudes from south, 10 apart.
TGridData Longitudes(int32_t dimX, float first, float spacing, float south = -10.0f) {
    std::vector<TVector3> points;
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < dimX; ++i) points.push_back({first + spacing * i, south + 10.0f * j, 0.0f});
    return MakeGrid(dimX, 3, points);
}

struct TWrapCase {
    const char* Name;
    std::function<TGridData()> Grid;
    bool Lacks;
    float Period;
};

inline void PrintTo(const TWrapCase& c, std::ostream* out) { *out << c.Name; }

class LongitudeWrap : public ::testing::TestWithParam<TWrapCase> {};

TEST_P(LongitudeWrap, IsFoundWhereTheLastColumnPlusOneSpacingIsTheFirst) {
    const TWrapCase& c = GetParam();
    const TGridData grid = c.Grid();
    EXPECT_EQ(LacksWrapColumn(grid), c.Lacks);
    EXPECT_EQ(PeriodInX(grid), c.Period);
    if (c.Lacks) {
        EXPECT_EQ(PeriodInX(WithWrapColumn(grid)), kLongitudePeriod);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, LongitudeWrap,
    ::testing::Values(TWrapCase{"ZeroTo359", [] { return Longitudes(36, 0.0f, 10.0f); }, true, 0.0f},
                      TWrapCase{"Minus180To179", [] { return Longitudes(144, -180.0f, 2.5f); }, true, 0.0f},
                      TWrapCase{"RepeatedColumn", [] { return Longitudes(37, 0.0f, 10.0f); }, false, 360.0f},
                      TWrapCase{"Regional", [] { return Longitudes(30, 0.0f, 10.0f); }, false, 0.0f},
                      // 360 wide, but up to y = 100: a plane, no globe.
                      TWrapCase{"PlaneOf360", [] { return Longitudes(36, 0.0f, 10.0f, 80.0f); }, false, 0.0f},
                      TWrapCase{"PlaneOf360Repeated", [] { return Longitudes(37, 0.0f, 10.0f, 80.0f); }, false, 0.0f},
                      TWrapCase{"Gyre", [] { return CellFieldGrid(TFieldKind::DoubleGyre, 17, 9, 0, false); }, false,
                                0.0f},
                      TWrapCase{"GlobalField", [] { return CellFieldGrid(TFieldKind::Global, 72, 9); }, true, 0.0f}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LongitudeWrap, TheAddedColumnRepeatsTheFirstAPeriodEast) {
    const TFieldData field = LoadField(CellFieldOptions(TFieldKind::Global, 36, 5), 0);
    const TGridData wrapped = WithWrapColumn(field.Grid);
    const TDataSet data = WithWrapColumn(field.Data, field.Grid);
    ASSERT_EQ(wrapped.DimX, 37);
    ASSERT_EQ(data.Length(), static_cast<std::size_t>(37 * 5 * RecordStride(field.Grid)));
    for (int32_t j = 0; j < 5; ++j) {
        EXPECT_EQ(GridPoint(wrapped, 36, j).x, GridPoint(field.Grid, 0, j).x + 360.0f);
        EXPECT_EQ(GridPoint(wrapped, 36, j).y, GridPoint(field.Grid, 0, j).y);
        EXPECT_EQ(GridPoint(wrapped, 35, j).x, GridPoint(field.Grid, 35, j).x);
        for (int32_t k = 0; k < RecordStride(field.Grid); ++k) {
            EXPECT_EQ(DataValue(wrapped, data, 36, j, k), DataValue(field.Grid, field.Data, 0, j, k));
            EXPECT_EQ(DataValue(wrapped, data, 20, j, k), DataValue(field.Grid, field.Data, 20, j, k));
        }
    }
}

}  // namespace
