// The ranges of a timestep's values, kept from timestep to timestep.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "geometry/error.h"
#include "view/dataranges.h"

namespace {

// A 2 x 1 grid with one additional field whose records are given.
struct TTwoPoints {
    TGridData Grid;
    TDataSet Data;
};

TTwoPoints TwoPoints(std::vector<float> values) {
    TTwoPoints set;
    set.Grid.DimX = 2;
    set.Grid.DimY = 1;
    set.Grid.DimZ = 1;
    set.Grid.AdditionalFields = 1;
    std::shared_ptr<float[]> array(new float[values.size()]);
    for (std::size_t n = 0; n < values.size(); ++n) array[n] = values[n];
    set.Data = TDataSet(std::move(array), values.size());
    return set;
}

TEST(DataRanges, StartFromZeroAndKeepTheLargestMagnitude) {
    TDataRanges ranges;
    const TTwoPoints first = TwoPoints({0.6f, 0.8f, 0.0f, 2.0f, 1.8f, 2.4f, 0.0f, 5.0f});
    ranges.Update(first.Grid, first.Data);
    EXPECT_EQ(ranges.FMinValue[3], 0.0f);
    EXPECT_EQ(ranges.FMaxValue[3], 5.0f);
    EXPECT_FLOAT_EQ(ranges.FMaxMagnitude, 3.0f);
    const TTwoPoints second = TwoPoints({1.2f, 1.6f, 0.0f, -3.0f, 0.0f, 0.0f, 0.0f, -1.0f});
    ranges.Update(second.Grid, second.Data);
    EXPECT_EQ(ranges.FMinValue[3], -3.0f);
    EXPECT_EQ(ranges.FMaxValue[3], 0.0f);
    EXPECT_FLOAT_EQ(ranges.FMaxValue[0], 1.2f);
    EXPECT_FLOAT_EQ(ranges.FMaxMagnitude, 3.0f);  // not reset
    ranges.Update(second.Grid, TDataSet());
    EXPECT_EQ(ranges.FMaxValue[0], 0.0f);
    EXPECT_FLOAT_EQ(ranges.FMaxMagnitude, 3.0f);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct TNoDataRow {
    const char* Name;
    std::vector<float> Missing;  // the second point's record
};

class DataRangesNoData : public ::testing::TestWithParam<TNoDataRow> {};

TEST_P(DataRangesNoData, LeaveOutValuesThatAreNoFiniteNumber) {
    // The first point alone gives every range; the second's finite values lie
    // within them, so whatever of it is left out changes nothing.
    TDataRanges ranges;
    std::vector<float> values{3.0f, -4.0f, 0.0f, 2.0f};
    values.insert(values.end(), GetParam().Missing.begin(), GetParam().Missing.end());
    const TTwoPoints set = TwoPoints(values);
    ranges.Update(set.Grid, set.Data);
    EXPECT_EQ(ranges.FMaxValue[0], 3.0f);
    EXPECT_EQ(ranges.FMinValue[1], -4.0f);
    EXPECT_EQ(ranges.FMaxValue[3], 2.0f);
    EXPECT_EQ(ranges.FMinValue[3], 0.0f);
    EXPECT_EQ(ranges.FMaxMagnitude, 5.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DataRangesNoData,
    ::testing::Values(TNoDataRow{"AllNaN", {kNaN, kNaN, kNaN, kNaN}},
                      TNoDataRow{"NaNVelocity", {kNaN, 1.0f, 0.0f, 1.0f}},
                      TNoDataRow{"InfiniteVelocity", {1.0f, -kInfinity, 0.0f, 1.0f}},
                      TNoDataRow{"InfiniteField", {1.0f, 1.0f, 0.0f, kInfinity}},
                      TNoDataRow{"NaNField", {1.0f, 1.0f, 0.0f, kNaN}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DataRanges, OfADataSetWithoutAnyDataAreZero) {
    TDataRanges ranges;
    const TTwoPoints set = TwoPoints(std::vector<float>(8, kNaN));
    ranges.Update(set.Grid, set.Data);
    for (int32_t c = 0; c < kRangeComponents; ++c) {
        EXPECT_EQ(ranges.FMaxValue[c], 0.0f);
        EXPECT_EQ(ranges.FMinValue[c], 0.0f);
    }
    EXPECT_EQ(ranges.FMaxMagnitude, 0.0f);
}

TEST(DataRanges, ASpeedBeyondFloatRangeIsAnErrorThatKeepsTheEarlierRanges) {
    TDataRanges ranges;
    const TTwoPoints first = TwoPoints({0.6f, 0.8f, 0.0f, 2.0f, 1.8f, 2.4f, 0.0f, 5.0f});
    ranges.Update(first.Grid, first.Data);
    const float largest = std::numeric_limits<float>::max();
    const TTwoPoints fast = TwoPoints({1.0f, 1.0f, 0.0f, -9.0f, largest, largest, 0.0f, 9.0f});
    try {
        ranges.Update(fast.Grid, fast.Data);
        FAIL() << "no error";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(), "Floating point overflow while measuring the largest velocity");
    }
    EXPECT_EQ(ranges.FMinValue[3], 0.0f);
    EXPECT_EQ(ranges.FMaxValue[3], 5.0f);
    EXPECT_FLOAT_EQ(ranges.FMaxValue[0], 1.8f);
    EXPECT_FLOAT_EQ(ranges.FMaxMagnitude, 3.0f);
}

}  // namespace
