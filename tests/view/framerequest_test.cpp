// The data ranges a frame request carries.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "view/framerequest.h"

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

}  // namespace
