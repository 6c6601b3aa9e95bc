// The ranges of a timestep's records, measured once when it loads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dataset/datasource.h"
#include "dataset/recordranges.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

TDataSet Records(const std::vector<float>& values) {
    std::shared_ptr<float[]> array(new float[values.size()]);
    for (std::size_t n = 0; n < values.size(); ++n) array[n] = values[n];
    return TDataSet(std::move(array), values.size());
}

// Four records of stride values: component c holds c + 1 in the first and
// -2 (c + 1) in the second; the third has no velocity (u is NaN) and 100
// everywhere else; the fourth is infinite throughout.
std::vector<float> FourRecords(int32_t stride) {
    std::vector<float> values;
    for (int32_t c = 0; c < stride; ++c) values.push_back(static_cast<float>(c + 1));
    for (int32_t c = 0; c < stride; ++c) values.push_back(-2.0f * static_cast<float>(c + 1));
    values.push_back(kNaN);
    for (int32_t c = 1; c < stride; ++c) values.push_back(100.0f);
    for (int32_t c = 0; c < stride; ++c) values.push_back(c % 2 ? kInfinity : -kInfinity);
    return values;
}

class RecordRangesStride : public ::testing::TestWithParam<int32_t> {};

TEST_P(RecordRangesStride, EveryComponentWithAndWithoutAVelocity) {
    const int32_t stride = GetParam();
    const std::vector<float> values = FourRecords(stride);
    const TRecordRanges ranges = MeasureRecords(values.data(), 4, stride);
    ASSERT_EQ(ranges.Stride, stride);
    ASSERT_EQ(ranges.Max.size(), static_cast<std::size_t>(stride));
    ASSERT_EQ(ranges.HighestWithVelocity.size(), static_cast<std::size_t>(stride));
    for (int32_t c = 0; c < stride; ++c) {
        const float own = static_cast<float>(c + 1);
        SCOPED_TRACE("component " + std::to_string(c));
        EXPECT_EQ(ranges.Max[c], c == 0 ? own : 100.0f);
        EXPECT_EQ(ranges.Min[c], -2.0f * own);
        EXPECT_EQ(ranges.HighestWithVelocity[c], own);
        EXPECT_EQ(ranges.LowestWithVelocity[c], -2.0f * own);
    }
    // (-2, -4) is the fastest velocity, (1, 2) the slowest; the infinite one is none.
    EXPECT_EQ(ranges.MaxSquaredSpeed, 20.0);
    EXPECT_EQ(ranges.MinSquaredSpeed, 5.0);
}

// The strides compiled for (the velocity with up to five fields) and others.
INSTANTIATE_TEST_SUITE_P(Strides, RecordRangesStride, ::testing::Values(2, 3, 4, 8, 9, 13),
                         [](const auto& info) { return "Stride" + std::to_string(info.param); });

TEST(RecordRanges, StartFromZeroWhileTheExtentsDoNot) {
    const std::vector<float> values{-0.0f, 2.0f, 3.0f, 0.5f, -0.0f, 4.0f};
    const TRecordRanges ranges = MeasureRecords(values.data(), 2, 3);
    EXPECT_EQ(ranges.Min, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(ranges.Max, (std::vector<float>{0.5f, 2.0f, 4.0f}));
    EXPECT_FALSE(std::signbit(ranges.Min[0]));
    EXPECT_EQ(ranges.LowestWithVelocity, (std::vector<float>{0.0f, 0.0f, 3.0f}));
    EXPECT_EQ(ranges.HighestWithVelocity, (std::vector<float>{0.5f, 2.0f, 4.0f}));
    // Among equal values the first one met stays, as a scan keeps it.
    EXPECT_TRUE(std::signbit(ranges.LowestWithVelocity[0]));
    EXPECT_EQ(ranges.MinSquaredSpeed, 0.25);
    EXPECT_EQ(ranges.MaxSquaredSpeed, 4.0);
}

TEST(RecordRanges, WithoutAVelocityTheExtentsHoldNothing) {
    const float noData = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values{noData, 1.0f, 7.0f, 2.0f, -kInfinity, -7.0f};
    const TRecordRanges ranges = MeasureRecords(values.data(), 2, 3);
    EXPECT_EQ(ranges.Min, (std::vector<float>{0.0f, 0.0f, -7.0f}));
    EXPECT_EQ(ranges.Max, (std::vector<float>{2.0f, 1.0f, 7.0f}));
    EXPECT_GT(ranges.LowestWithVelocity[2], ranges.HighestWithVelocity[2]);
    EXPECT_GT(ranges.MinSquaredSpeed, ranges.MaxSquaredSpeed);
}

TEST(RecordRanges, AreMeasuredOnceAndSharedByCopies) {
    const TDataSet measured = WithRanges(Records(FourRecords(3)), 3);
    ASSERT_NE(measured.Ranges(), nullptr);
    EXPECT_EQ(measured.Ranges()->Stride, 3);
    const TDataSet copy = measured;
    EXPECT_EQ(copy.Ranges(), measured.Ranges());
    EXPECT_EQ(RangesOf(copy, 3), measured.Ranges());
    // Ranges for another record size are measured anew and not kept.
    const std::shared_ptr<const TRecordRanges> other = RangesOf(copy, 4);
    EXPECT_NE(other, measured.Ranges());
    EXPECT_EQ(other->Stride, 4);
    EXPECT_EQ(copy.Ranges(), measured.Ranges());
}

// A source of one timestep held in memory.
class TOneTimestepSource : public TDataSource {
public:
    explicit TOneTimestepSource(TDataSet data) : FData(std::move(data)) {
        FGrid.DimX = 4;
        FGrid.DimY = 1;
        FGrid.DimZ = 1;
    }
    const TGridData& Grid() const override { return FGrid; }
    std::size_t TimestepCount() const override { return 1; }
    TDataSet LoadTimestep(std::size_t index) const override {
        if (index >= 1) RaiseMissingTimestep(index, 1, FName);
        return FData;
    }
    std::string TimestepLabel(std::size_t) const override { return "t0"; }
    std::vector<std::string> FieldNames() const override { return {}; }
    const std::string& FileName() const override { return FName; }

private:
    TGridData FGrid;
    TDataSet FData;
    std::string FName = "memory";
};

TEST(RecordRanges, ComeWithATimestepLoadedForShowing) {
    const TOneTimestepSource source(Records(FourRecords(3)));
    const TDataSet data = LoadMeasuredTimestep(source, 0);
    ASSERT_NE(data.Ranges(), nullptr);
    EXPECT_EQ(data.Ranges()->Stride, 3);
    EXPECT_EQ(data.Ranges()->HighestWithVelocity, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(source.LoadTimestep(0).Ranges(), nullptr);
    EXPECT_THROW(LoadMeasuredTimestep(source, 1), EQuorvelError);
}

}  // namespace
