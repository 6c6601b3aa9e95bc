// Streamline parameters suited to the grid's extent.

#include <gtest/gtest.h>

#include <string>

#include "geometry/error.h"
#include "streamlines/parameters.h"
#include "view/suitedparameters.h"

namespace {

struct TSuitRow {
    const char* Name;
    TGridBounds Bounds;
    float DSep;
    const char* Extent;
};

// GoogleTest finds this by the type's namespace and shows the row's name in failures instead of
// its bytes.
inline void PrintTo(const TSuitRow& row, std::ostream* out) { *out << row.Name; }

class SuitedParameters : public ::testing::TestWithParam<TSuitRow> {};

TEST_P(SuitedParameters, SpaceAboutThirtyStreamlinesAcrossTheShorterSide) {
    const TSuitRow& row = GetParam();
    TFrameSettings settings;
    settings.DTest = 2.0f;
    settings.GlyphSize = 1.0f;
    SuitParametersToGrid(settings, row.Bounds);
    EXPECT_FLOAT_EQ(settings.DSep, row.DSep);
    EXPECT_FLOAT_EQ(settings.Dt, row.DSep / 8.0f);
    // dTest and the glyph size (a fraction of dt) keep a new window's values.
    EXPECT_EQ(settings.DTest, 0.5f);
    EXPECT_EQ(settings.GlyphSize, 0.3f);
    EXPECT_EQ(GridExtentText(row.Bounds), row.Extent);
    // The whole grid fits the separation grid's cell budget.
    EXPECT_FALSE(CheckDSepForRegion(settings.DSep, Vector2(row.Bounds.MinX, row.Bounds.MinY),
                                    Vector2(row.Bounds.MaxX, row.Bounds.MaxY)));
}

INSTANTIATE_TEST_SUITE_P(
    Extents, SuitedParameters,
    ::testing::Values(
        TSuitRow{"HundredthWide", {0.0f, 0.01f, 0.0f, 0.004f}, 0.00013f, "0.01 \u00d7 0.004"},
        TSuitRow{"ChannelEightByOne", {0.0f, 8.0f, -0.5f, 0.5f}, 0.033f, "8 \u00d7 1"},
        TSuitRow{"TenThousandWide", {-5000.0f, 5000.0f, 0.0f, 2500.0f}, 83.0f,
                 "10000 \u00d7 2500"},
        TSuitRow{"DemoGyre", {0.0f, 20.0f, 0.0f, 10.0f}, 0.33f, "20 \u00d7 10"},
        TSuitRow{"TallAndNarrow", {0.0f, 3.0f, 0.0f, 90.0f}, 0.1f, "3 \u00d7 90"},
        TSuitRow{"NoExtentInX", {2.0f, 2.0f, 0.0f, 6.0f}, 0.2f, "0 \u00d7 6"},
        // 1/30 would need 3 million x 31 separation cells and 0.1 a million x 11,
        // more than 2^23; 0.13 needs 769224 x 8.
        TSuitRow{"HundredThousandByOne", {0.0f, 99999.0f, 0.0f, 1.0f}, 0.13f, "99999 \u00d7 1"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TRoundRow {
    double Value;
    int Digits;
    double Rounded;
};

class SignificantDigits : public ::testing::TestWithParam<TRoundRow> {};

TEST_P(SignificantDigits, RoundTheLeadingDigits) {
    const TRoundRow& row = GetParam();
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(row.Value, row.Digits), row.Rounded);
}

// Digits count from the first nonzero one, on either side of the decimal point, and the sign is
// kept. Zero has no leading digit and must come back as zero.
INSTANTIATE_TEST_SUITE_P(Values, SignificantDigits,
                         ::testing::Values(TRoundRow{1.0 / 30.0, 2, 0.033},
                                           TRoundRow{166.666, 2, 170.0},
                                           TRoundRow{0.000333, 2, 0.00033},
                                           TRoundRow{-14.46, 3, -14.5},
                                           TRoundRow{0.0, 2, 0.0}));

// 1e-44 / 30 is about 3e-46, less than half the smallest positive float, so the separation would
// become 0. Both fields must still hold their defaults after the throw.
TEST(SuitedParametersTest, AGridTooSmallForAPositiveStepIsRefusedWithoutAChange) {
    TFrameSettings settings;
    const TGridBounds tiny{0.0f, 1e-44f, 0.0f, 1e-44f};
    EXPECT_THROW(SuitParametersToGrid(settings, tiny), EQuorvelError);
    EXPECT_EQ(settings.DSep, TFrameSettings{}.DSep);
    EXPECT_EQ(settings.Dt, TFrameSettings{}.Dt);
}

}  // namespace

namespace {

struct TViewSuitRow {
    const char* Name;
    TGridBounds Bounds;
    int32_t Width, Height;
    float DSep;
};

class SuitedToTheView : public ::testing::TestWithParam<TViewSuitRow> {};

TEST_P(SuitedToTheView, KeepStreamlinesAtLeastEightPixelsApart) {
    const TViewSuitRow& row = GetParam();
    TFrameSettings settings;
    SuitParametersToView(settings, row.Bounds, row.Width, row.Height);
    EXPECT_FLOAT_EQ(settings.DSep, row.DSep);
    EXPECT_FLOAT_EQ(settings.Dt, row.DSep / 8.0f);
    // Within the float's rounding of the least spacing.
    EXPECT_GE(settings.DSep * FittedPixelsPerGridUnit(row.Bounds, row.Width, row.Height), 8.0 - 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SuitedToTheView,
    ::testing::Values(
        // 614 / 8 = 76.75 pixels a unit: 8 pixels are 0.1042 units, rounded up to 0.11.
        TViewSuitRow{"ChannelInAWindow", {0, 8, 0, 1}, 614, 518, 0.11f},
        // 300 pixels a unit: the suited 1 / 30 lies 10 pixels apart already.
        TViewSuitRow{"ChannelInAWideWindow", {0, 8, 0, 1}, 2400, 300, 0.033f},
        // The double gyre in 614 x 518: 307 pixels a unit, 10.2 pixels apart.
        TViewSuitRow{"GyreInAWindow", {0, 2, 0, 1}, 614, 518, 0.033f},
        // ... and in 200 x 150: 100 pixels a unit.
        TViewSuitRow{"GyreInASmallWindow", {0, 2, 0, 1}, 200, 150, 0.08f},
        // 518 / 50 = 10.36 pixels a unit: the grid is 10 pixels wide on the screen.
        TViewSuitRow{"TallGrid", {0, 1, 0, 50}, 614, 518, 0.78f}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SuitedToTheView, AWindowWithoutExtentKeepsTheGridsDSep) {
    TFrameSettings settings;
    SuitParametersToView(settings, {0, 8, 0, 1}, 0, 0);
    EXPECT_FLOAT_EQ(settings.DSep, 0.033f);
    EXPECT_EQ(FittedPixelsPerGridUnit({0, 8, 0, 1}, 0, 0), 0.0);
}

}  // namespace
