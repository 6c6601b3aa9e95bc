#include "view/colourmap.h"

#include <gtest/gtest.h>

#include <string>

#include "geometry/error.h"

namespace {

struct TEndsRow {
    const char* Name;
    TColourMap Map;
    uint32_t First, Middle, Last;  // 0xRRGGBB at t = 0, 0.5 and 1
};

class ColourMapEnds : public ::testing::TestWithParam<TEndsRow> {};

// The published ends (and middles) of each map, and t beyond 0 ... 1 held at the ends.
TEST_P(ColourMapEnds, RunFromTheFirstToTheLastColour) {
    const TEndsRow& row = GetParam();
    EXPECT_EQ(ColourMapBGR(row.Map, 0.0f), row.First);
    EXPECT_EQ(ColourMapBGR(row.Map, 0.5f), row.Middle);
    EXPECT_EQ(ColourMapBGR(row.Map, 1.0f), row.Last);
    EXPECT_EQ(ColourMapBGR(row.Map, -3.0f), row.First);
    EXPECT_EQ(ColourMapBGR(row.Map, 7.0f), row.Last);
}

INSTANTIATE_TEST_SUITE_P(Maps, ColourMapEnds,
                         ::testing::Values(
                             // The middles blend two entries half and half, ties to even:
                             // viridis' 127 and 128 (0x21908D, 0x21918C), cividis' 15
                             // and 16 (0x787877, 0x807F78).
                             TEndsRow{"Viridis", TColourMap::Viridis, 0x440154, 0x21908C, 0xFDE725},
                             TEndsRow{"Cividis", TColourMap::Cividis, 0x00224E, 0x7C7C78, 0xFEE838},
                             TEndsRow{"Balance", TColourMap::Balance, 0x053061, 0xFFFFFF, 0x67001F}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ColourMap, BlendsNeighbouringEntriesChannelByChannel) {
    // A quarter of the way from balance's first entry to its second (t = 0.025):
    // each channel a quarter of the way, 0x05 -> 0x21, 0x30 -> 0x66 (61.5 to
    // even) and 0x61 -> 0xAC.
    const uint32_t colour = ColourMapBGR(TColourMap::Balance, 0.025f);
    EXPECT_EQ((colour >> 16) & 0xFF, 12u);
    EXPECT_EQ((colour >> 8) & 0xFF, 62u);
    EXPECT_EQ(colour & 0xFF, 116u);
}

struct TSpanRow {
    const char* Name;
    TColourMap Map;
    TValueRange Range, Span;
};

class ColourMapSpan : public ::testing::TestWithParam<TSpanRow> {};

TEST_P(ColourMapSpan, FollowsTheMap) {
    EXPECT_EQ(ColourSpan(GetParam().Map, GetParam().Range), GetParam().Span);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ColourMapSpan,
    ::testing::Values(TSpanRow{"BlendTakesInZero", TColourMap::Blend, {12, 20}, {0, 20}},
                      TSpanRow{"BlendKeepsASignedRange", TColourMap::Blend, {-3, 2}, {-3, 2}},
                      TSpanRow{"ViridisKeepsTheRange", TColourMap::Viridis, {12, 20}, {12, 20}},
                      TSpanRow{"CividisKeepsTheRange", TColourMap::Cividis, {-5, -1}, {-5, -1}},
                      TSpanRow{"BalanceIsSymmetric", TColourMap::Balance, {-1, 3}, {-3, 3}},
                      TSpanRow{"BalanceOfANegativeRange", TColourMap::Balance, {-4, -2}, {-4, 4}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ColourMap, SpanFractionIsLinearAndClamped) {
    EXPECT_EQ(SpanFraction({12, 20}, 12), 0.0f);
    EXPECT_EQ(SpanFraction({12, 20}, 16), 0.5f);
    EXPECT_EQ(SpanFraction({12, 20}, 20), 1.0f);
    EXPECT_EQ(SpanFraction({12, 20}, 3), 0.0f);
    EXPECT_EQ(SpanFraction({12, 20}, 30), 1.0f);
    // A span of one value: every value in the middle, no division by zero.
    EXPECT_EQ(SpanFraction({4, 4}, 4), 0.5f);
}

TEST(ColourMap, NamesRoundTrip) {
    for (const TColourMapName& entry : kColourMapNames) {
        EXPECT_EQ(ColourMapNamed(entry.Name), entry.Map);
        EXPECT_EQ(ColourMapName(entry.Map), entry.Name);
    }
    EXPECT_EQ(ColourMapNamed("jet"), std::nullopt);
    EXPECT_EQ(ColourMapNamed(""), std::nullopt);
}

}  // namespace
