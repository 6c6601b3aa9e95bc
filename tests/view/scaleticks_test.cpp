#include "view/scaleticks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TTicksRow {
    const char* Name;
    TValueRange Span;
    std::vector<double> Ticks;
};

class RoundTicksTest : public ::testing::TestWithParam<TTicksRow> {};

TEST_P(RoundTicksTest, AreMultiplesOfARoundStep) {
    EXPECT_EQ(RoundTicks(GetParam().Span, 5), GetParam().Ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RoundTicksTest,
    ::testing::Values(TTicksRow{"TwelveToTwenty", {12, 20}, {12, 14, 16, 18, 20}},
                      TTicksRow{"Symmetric", {-0.23f, 0.23f}, {-0.2, -0.1, 0, 0.1, 0.2}},
                      TTicksRow{"QuarterSteps", {0, 1}, {0, 0.25, 0.5, 0.75, 1}},
                      TTicksRow{"Large", {1300, 9100}, {2000, 4000, 6000, 8000}},
                      TTicksRow{"NoWidth", {3, 3}, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RoundTicks, NeverMoreThanAsked) {
    for (const float high : {1.0f, 7.3f, 19.0f, 99.9f, 1234.5f})
        for (const int most : {2, 3, 5, 8}) {
            const std::vector<double> ticks = RoundTicks({0.0f, high}, most);
            EXPECT_LE(static_cast<int>(ticks.size()), most) << high << " " << most;
            EXPECT_GE(ticks.size(), 1u) << high << " " << most;
        }
}

TEST(TickText, ShowsTheDecimalsOfItsStep) {
    EXPECT_EQ(TickText(12, 2), "12");
    EXPECT_EQ(TickText(0.5, 0.25), "0.50");
    EXPECT_EQ(TickText(-0.2, 0.1), "\u22120.2");
    EXPECT_EQ(TickText(-1e-17, 0.1), "0.0");
    EXPECT_EQ(TickStep({12, 14, 16}), 2.0);
    EXPECT_EQ(TickStep({3}), 0.0);
}

}  // namespace
