// Where a new visualisation window opens in the client area.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/windowplacement.h"

namespace {

// Checks where NewChildGeometry puts a window, given the visible area, the preferred size and, if
// there is one, the active window's rectangle. Each row is compared exactly and also tested for
// lying inside the visible area.
struct TPlacementRow {
    const char* Name;
    QRect Visible;
    QSize Preferred;
    std::optional<QRect> Active;
    QRect Expected;
};

class WindowPlacementTest : public ::testing::TestWithParam<TPlacementRow> {};

TEST_P(WindowPlacementTest, OpensInsideTheVisiblePart) {
    const TPlacementRow& row = GetParam();
    // The last argument is the cascade step. An active window at (40, 40) leads to (60, 60). From
    // (80, 70) the next would be (100, 90), whose right side at 714 exceeds a width of 700, so
    // placement starts again at the corner.
    const QRect placed = NewChildGeometry(row.Visible, row.Preferred, row.Active, 20);
    EXPECT_EQ(placed, row.Expected);
    EXPECT_TRUE(row.Visible.contains(placed));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WindowPlacementTest,
    ::testing::Values(
        TPlacementRow{"FirstAtTheCorner", {0, 0, 1000, 800}, {614, 518}, std::nullopt,
                      {0, 0, 614, 518}},
        TPlacementRow{"CascadedFromActive", {0, 0, 1000, 800}, {614, 518}, QRect(40, 40, 614, 518),
                      {60, 60, 614, 518}},
        TPlacementRow{"ShrunkToASmallArea", {0, 0, 580, 460}, {614, 518}, std::nullopt,
                      {0, 0, 580, 460}},
        TPlacementRow{"CascadeRestartsWhenRunningOut", {0, 0, 700, 600}, {614, 518},
                      QRect(80, 70, 614, 518), {0, 0, 614, 518}},
        TPlacementRow{"ActiveOutsideTheVisiblePart", {0, 0, 1000, 800}, {614, 518},
                      QRect(-300, 2000, 614, 518), {0, 0, 614, 518}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
