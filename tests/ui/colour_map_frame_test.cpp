// The background in a colour map and over a fixed range, as a window
// draws it: a field of 12 to 20 and the colours of its cells.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <optional>
#include <string>
#include <vector>

#include "tests/ui/visform_fixture.h"
#include "ui/visform.h"
#include "view/colourmap.h"

using namespace visform_test;

namespace {

// A 6 x 5 grid whose field 1 grows along i from 12 at i = 0 to 20 at i = 4,
// the last base grid point (the last column is never one).
TGridData RampGrid() { return RectilinearGrid(6, 5, 0.0f, 1.0f, 0.0f, 1.0f, 1); }

TDataSet Ramp(const TGridData& grid, float low, float high) {
    return MakeData(grid, [=](int32_t i, int32_t) {
        const float t = static_cast<float>(std::min(i, 4)) / 4.0f;
        return std::vector<float>{1.0f, 1.0f, 0.0f, low + t * (high - low)};
    });
}

std::unique_ptr<TQuorvelForm> RampForm(TColourMap map, std::optional<TValueRange> range) {
    auto form = MakeForm();
    const TGridData grid = RampGrid();
    form->SetGrid(grid);
    // Arrow areas larger than the window: the background alone.
    form->Model().SetArrowAreaSize(2.0f * static_cast<float>(kWindow.width()));
    form->ArrowPlot1Click();
    form->Enable1Click();
    form->SelectColourMap(map);
    form->SetFixedRange(range);
    form->UpdateDataSet(Ramp(grid, 12.0f, 20.0f));
    return form;
}

TRgb Rgb(uint32_t rrggbb) {
    return {static_cast<int>((rrggbb >> 16) & 0xFF), static_cast<int>((rrggbb >> 8) & 0xFF),
            static_cast<int>(rrggbb & 0xFF)};
}

// The colour of the cell whose base grid point is (i, 2).
TRgb CellColour(const TQuorvelForm& form, int i) {
    const TVector3 p = MatTransform(MatInverse(form.Model().WindowToGrid()), Vector3(i + 0.15f, 2.15f, 1.0f));
    return PixelAt(form.Frame(), RoundToInt(p.x), RoundToInt(p.y));
}

struct TMapRow {
    const char* Name;
    TColourMap Map;
    std::optional<TValueRange> Range;
    TRgb At12, At16, At20;  // the cells of the values 12, 16 and 20
};

class ColourMapFrame : public ::testing::TestWithParam<TMapRow> {};

TEST_P(ColourMapFrame, ColoursTheFieldAcrossItsSpan) {
    const TMapRow& row = GetParam();
    auto form = RampForm(row.Map, row.Range);
    EXPECT_EQ(CellColour(*form, 0), row.At12);
    EXPECT_EQ(CellColour(*form, 2), row.At16);
    EXPECT_EQ(CellColour(*form, 4), row.At20);
}

const TRgb kViridisFirst = Rgb(0x440154), kViridisLast = Rgb(0xFDE725);

INSTANTIATE_TEST_SUITE_P(
    Rows, ColourMapFrame,
    ::testing::Values(
        // The field's own extent runs from viridis' first colour to its last.
        TMapRow{"Viridis", TColourMap::Viridis, std::nullopt, kViridisFirst,
                Rgb(ColourMapBGR(TColourMap::Viridis, 0.5f)), kViridisLast},
        TMapRow{"ViridisOverItsRange", TColourMap::Viridis, TValueRange{12, 20}, kViridisFirst,
                Rgb(ColourMapBGR(TColourMap::Viridis, 0.5f)), kViridisLast},
        // Values beyond a fixed range take the colours of its ends.
        TMapRow{"ViridisOverANarrowerRange", TColourMap::Viridis, TValueRange{14, 18}, kViridisFirst,
                Rgb(ColourMapBGR(TColourMap::Viridis, 0.5f)), kViridisLast},
        TMapRow{"Cividis", TColourMap::Cividis, std::nullopt, Rgb(0x00224E),
                Rgb(ColourMapBGR(TColourMap::Cividis, 0.5f)), Rgb(0xFEE838)},
        // Balance spans -20 ... 20: 12 lies at 0.8 of it.
        TMapRow{"Balance", TColourMap::Balance, std::nullopt, Rgb(ColourMapBGR(TColourMap::Balance, 0.8f)),
                Rgb(ColourMapBGR(TColourMap::Balance, 0.9f)), Rgb(0x67001F)},
        // The blend spans 0 ... 20 (yellow at 0, red at 20): 12 is 0.6 of the way.
        TMapRow{"Blend", TColourMap::Blend, std::nullopt, TRgb{255, 102, 0}, TRgb{255, 51, 0}, TRgb{255, 0, 0}},
        // Over 0 ... 16, 20 is beyond the range and takes the high colour.
        TMapRow{"BlendOverARange", TColourMap::Blend, TValueRange{0, 16}, TRgb{255, 64, 0}, TRgb{255, 0, 0},
                TRgb{255, 0, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ColourMapFrame, HoldScaleKeepsTheWidestExtentInTheMap) {
    auto form = RampForm(TColourMap::Viridis, std::nullopt);
    form->HoldScale1Click();
    form->UpdateDataSet(Ramp(RampGrid(), 14.0f, 18.0f));
    EXPECT_EQ(form->Model().BackgroundScale(), (TValueRange{12, 20}));
    // 14 of the held 12 ... 20.
    EXPECT_EQ(CellColour(*form, 0), Rgb(ColourMapBGR(TColourMap::Viridis, 0.25f)));
    // Without holding, 14 ... 18 is the whole span again.
    form->HoldScale1Click();
    EXPECT_EQ(CellColour(*form, 0), kViridisFirst);
}

TEST(ColourMapFrame, AFixedRangeWinsOverTheHeldScale) {
    auto form = RampForm(TColourMap::Viridis, std::nullopt);
    form->HoldScale1Click();
    form->SetFixedRange(TValueRange{16, 20});
    EXPECT_EQ(form->Model().BackgroundScale(), (TValueRange{16, 20}));
    EXPECT_EQ(CellColour(*form, 0), kViridisFirst);
    EXPECT_EQ(CellColour(*form, 2), kViridisFirst);
    form->SetFixedRange(std::nullopt);
    EXPECT_EQ(CellColour(*form, 2), Rgb(ColourMapBGR(TColourMap::Viridis, 0.5f)));
}

TEST(ColourMapFrame, TheMenuChoosesTheMap) {
    auto form = RampForm(TColourMap::Blend, std::nullopt);
    Part<QMenu>(*form, "ColourMap1")->actions()[1]->trigger();
    EXPECT_EQ(form->Model().ColourMap(), TColourMap::Viridis);
    EXPECT_TRUE(Part<QMenu>(*form, "ColourMap1")->actions()[1]->isChecked());
    EXPECT_FALSE(Part<QMenu>(*form, "ColourMap1")->actions()[0]->isChecked());
    EXPECT_EQ(CellColour(*form, 4), kViridisLast);
}

}  // namespace
