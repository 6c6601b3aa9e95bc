// Background fields, their ranges, held ranges and the numbers of the scale.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "view/backgroundfield.h"

namespace {

// Three points with two additional fields each: velocity, w, field 1, field 2.
TGridData ThreePointGrid() {
    TGridData grid;
    grid.DimX = 3;
    grid.DimY = 1;
    grid.DimZ = 1;
    grid.AdditionalFields = 2;
    grid.Points = std::make_shared<std::vector<TVector3>>(
        std::vector<TVector3>{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)});
    return grid;
}

TDataSet Records(std::vector<float> values) {
    std::shared_ptr<float[]> array(new float[values.size()]);
    for (std::size_t n = 0; n < values.size(); ++n) array[n] = values[n];
    return TDataSet(std::move(array), values.size());
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(BackgroundField, RangesOfEachFieldAndOfTheSpeedStartFromZero) {
    const TGridData grid = ThreePointGrid();
    const TDataSet data = Records({3, 4, 0, 2, -7,  //
                                   0, 1, 0, 5, kNaN,  //
                                   1, 0, 0, 3, -2});
    EXPECT_EQ(BackgroundRange(grid, data, 1), (TValueRange{0, 5}));
    EXPECT_EQ(BackgroundRange(grid, data, 2), (TValueRange{-7, 0}));
    EXPECT_EQ(BackgroundRange(grid, data, kSpeedField), (TValueRange{0, 5}));
    // A field the records do not hold has no range.
    EXPECT_EQ(BackgroundRange(grid, data, 3), (TValueRange{0, 0}));
    EXPECT_TRUE(HasBackgroundField(grid, 2));
    EXPECT_FALSE(HasBackgroundField(grid, 3));
    EXPECT_TRUE(HasBackgroundField(grid, kSpeedField));
}

TEST(BackgroundField, ASpeedBeyondFloatRangeIsLeftOutOfItsRange) {
    const TGridData grid = ThreePointGrid();
    const float largest = std::numeric_limits<float>::max();
    const TDataSet data = Records({3, 4, 0, 2, -7,  //
                                   largest, largest, 0, 1, 1,  //
                                   1, 0, 0, 3, -2});
    EXPECT_EQ(BackgroundRange(grid, data, kSpeedField), (TValueRange{0, 5}));
    EXPECT_EQ(BackgroundRange(grid, data, 1), (TValueRange{0, 3}));
}

TEST(BackgroundField, RangesLeaveOutPointsWithoutData) {
    const TGridData grid = ThreePointGrid();
    const float infinity = std::numeric_limits<float>::infinity();
    // The second point has no velocity; the third an infinite second field.
    const TDataSet data = Records({3, 4, 0, 2, -7,  //
                                   kNaN, 9, 0, 50, -70,  //
                                   1, -1, 0, -3, -infinity});
    EXPECT_EQ(BackgroundRange(grid, data, 1), (TValueRange{-3, 2}));
    EXPECT_EQ(BackgroundRange(grid, data, 2), (TValueRange{-7, 0}));
    EXPECT_EQ(BackgroundRange(grid, data, kSpeedField), (TValueRange{0, 5}));
    // Without any data there is nothing to span.
    const TDataSet none = Records(std::vector<float>(15, kNaN));
    EXPECT_EQ(BackgroundRange(grid, none, 1), (TValueRange{0, 0}));
    EXPECT_EQ(BackgroundRange(grid, none, kSpeedField), (TValueRange{0, 0}));
}

TEST(BackgroundField, AHeldRangeKeepsTheWidestSeen) {
    std::optional<TValueRange> held;
    held = HoldRange(held, {-3, 2});
    held = HoldRange(held, {-1, 5});
    held = HoldRange(held, {-2, 1});
    EXPECT_EQ(*held, (TValueRange{-3, 5}));
}

struct TNumberRow {
    float Value;
    const char* Text;
};

class ScaleNumbers : public ::testing::TestWithParam<TNumberRow> {};

TEST_P(ScaleNumbers, ReadAtAGlance) {
    EXPECT_EQ(ScaleNumberText(GetParam().Value), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ScaleNumbers,
    ::testing::Values(TNumberRow{-14.43f, "\u221214.4"}, TNumberRow{16.1f, "16.1"},
                      TNumberRow{0.0f, "0"}, TNumberRow{-0.0f, "0"}, TNumberRow{1.0f, "1.00"},
                      TNumberRow{0.012345f, "0.0123"}, TNumberRow{2500.0f, "2500"},
                      TNumberRow{123456.0f, "1.23e+05"}, TNumberRow{0.0001234f, "1.23e-04"}));

}  // namespace
