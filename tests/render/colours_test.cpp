#include <gtest/gtest.h>

#include <QColor>

#include "render/colours.h"

TEST(Colours, ColorToBGRReversesTheByteOrder) {
    EXPECT_EQ(ColorToBGR(0x00FF00), 0x00FF00u);
    EXPECT_EQ(ColorToBGR(0x0000FF), 0xFF0000u);
    EXPECT_EQ(ColorToBGR(0x123456), 0x563412u);
    EXPECT_EQ(ColorToBGR(0xAB123456), 0x563412u);  // the fourth byte carries nothing
    EXPECT_EQ(QColorToColor(QColor(1, 2, 3)), 0x030201u);
    EXPECT_EQ(ColorToQColor(0x030201), QColor(1, 2, 3));
}

TEST(Colours, EveryFormOfAColourIsTheSameColour) {
    for (const TColor colour : {kLimeColor, kYellowColor, kRedColor, kBlackColor, TColor{0x9A5C13}}) {
        const QColor painted = ColorToQColor(colour);
        EXPECT_EQ(BGRToQColor(ColorToBGR(colour)), painted) << std::hex << colour;
        EXPECT_EQ(painted.alpha(), 255);
        EXPECT_EQ(QColorToColor(painted), colour);
    }
    // A colour given in another model is taken in RGB.
    EXPECT_EQ(QColorToColor(QColor(1, 2, 3).toHsv()), 0x030201u);
}
