// The overlap of the lines of two frames.

#include <gtest/gtest.h>

#include <string>

#include "view/lineoverlap.h"

namespace {

// A 20 x 20 mask with a vertical line at column x (none for x < 0).
TLineMask VerticalLine(int32_t x) {
    TLineMask mask{20, 20, std::vector<uint8_t>(400, 0)};
    for (int32_t y = 0; y < 20 && x >= 0; ++y) mask.Pixels[static_cast<std::size_t>(y * 20 + x)] = 1;
    return mask;
}

struct TOverlapRow {
    const char* Name;
    int32_t From, To;
    double Expected;
};

class LineOverlapRows : public ::testing::TestWithParam<TOverlapRow> {};

TEST_P(LineOverlapRows, CountsTheLinePixelsKeptWithinTwoPixels) {
    EXPECT_DOUBLE_EQ(LineOverlap(VerticalLine(GetParam().From), VerticalLine(GetParam().To)), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, LineOverlapRows,
                         ::testing::Values(TOverlapRow{"Same", 5, 5, 1.0}, TOverlapRow{"TwoApart", 5, 7, 1.0},
                                           TOverlapRow{"ThreeApart", 5, 8, 0.0},
                                           TOverlapRow{"NothingToKeep", -1, 8, 1.0},
                                           TOverlapRow{"AllGone", 5, -1, 0.0}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(LineOverlap, IsTheShareOfThePixelsKept) {
    TLineMask from = VerticalLine(5);
    for (int32_t y = 0; y < 20; ++y) from.Pixels[static_cast<std::size_t>(y * 20 + 15)] = 1;
    EXPECT_DOUBLE_EQ(LineOverlap(from, VerticalLine(4)), 0.5);
    // The reach is Euclidean: (2, 2) lies beyond 2 and within 3.
    TLineMask dot{3, 3, {1, 0, 0, 0, 0, 0, 0, 0, 0}};
    TLineMask far{3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 1}};
    EXPECT_DOUBLE_EQ(LineOverlap(dot, far), 0.0);
    EXPECT_DOUBLE_EQ(LineOverlap(dot, far, 3), 1.0);
}

}  // namespace
