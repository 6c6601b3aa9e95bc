// A visualisation window's model driven without a window: the grid and
// timesteps it is given, its commands, the frame request it builds and the
// change notification.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/view/grid_fixture.h"
#include "geometry/error.h"
#include "streamlines/parameters.h"
#include "view/suitedparameters.h"
#include "view/visualisationmodel.h"

namespace {

using view_test::RectilinearGrid;

constexpr TWindowExtent kExtent{614, 518};

// Every record of grid (u, v, w, field) the same.
TDataSet UniformData(const TGridData& grid, std::vector<float> record) {
    const std::size_t records = static_cast<std::size_t>(grid.DimX) * grid.DimY * grid.DimZ;
    const std::size_t stride = static_cast<std::size_t>(RecordStride(grid));
    std::shared_ptr<float[]> values(new float[records * stride]());
    for (std::size_t r = 0; r < records; ++r)
        for (std::size_t c = 0; c < stride && c < record.size(); ++c) values[r * stride + c] = record[c];
    return TDataSet(std::move(values), records * stride);
}

// A model of kExtent with a 5 x 4 unit grid.
struct TGridModel {
    TGridModel() {
        Model.SetExtent(kExtent);
        Model.SetGrid(Grid);
    }
    TGridData Grid = RectilinearGrid(5, 4, 0, 1, 0, 1);
    TVisualisationModel Model;
};

TEST(VisualisationModel, ANewModelDrawsWithTheDefaultsAndTheChoicesOfTheLastWindow) {
    const TNewWindowChoices choices{true, true, false};
    TVisualisationModel model(7, choices);
    const TFrameRequest request = model.FrameRequest();
    const TFrameSettings defaults;
    EXPECT_FALSE(request.GridSet);
    EXPECT_EQ(request.Settings.Mode, TDisplayMode::DataGrid);
    EXPECT_EQ(request.Settings.DSep, defaults.DSep);
    EXPECT_EQ(request.Settings.LowColor, defaults.LowColor);
    EXPECT_TRUE(request.Settings.FillEmptyRegions);
    EXPECT_FALSE(request.Settings.SmoothBackground);
    EXPECT_TRUE(request.View.FYUp);
    EXPECT_EQ(request.SuperSampleFactor, 1);
    EXPECT_EQ(request.RandomStream, FrameRandomSeed(7, 0));
    EXPECT_FALSE(request.ClickSeed);
}

TEST(VisualisationModel, AGridIsLaidOverTheExtentWithParametersSuitedToIt) {
    TGridModel shown;
    const TVisualisationModel& model = shown.Model;
    EXPECT_TRUE(model.GridSet());
    TFrameSettings suited;
    SuitParametersToView(suited, GridBoundsOf(shown.Grid), kExtent.Width, kExtent.Height);
    EXPECT_EQ(model.Settings().DSep, suited.DSep);
    EXPECT_EQ(model.Settings().Dt, suited.Dt);
    EXPECT_EQ(model.BackgroundField(), kFirstField);
    // 4 x 3 grid units, relatively wider than the window: the grid fills its width.
    const TFrameRequest request = model.FrameRequest();
    EXPECT_EQ(request.View.FWidth, kExtent.Width);
    EXPECT_EQ(request.View.FHeight, kExtent.Height);
    EXPECT_FLOAT_EQ(request.View.GridToFramePixel(Vector2(4.0f, 0.0f)).x, 614.0f);
    EXPECT_EQ(request.Grid.Points, shown.Grid.Points);  // shared, not copied
}

struct TBadGridRow {
    const char* Name;
    TGridData Grid;
    const char* Message;
};

class VisualisationModelBadGrid : public ::testing::TestWithParam<TBadGridRow> {};

TEST_P(VisualisationModelBadGrid, IsRefusedAndTheEarlierGridStays) {
    TGridModel shown;
    shown.Model.SetDt(0.25f);
    const TMatrix3 gridToFrame = shown.Model.GridToFrame();
    try {
        shown.Model.SetGrid(GetParam().Grid);
        ADD_FAILURE() << "accepted";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().Message);
    }
    EXPECT_EQ(shown.Model.Grid().Points, shown.Grid.Points);
    EXPECT_EQ(shown.Model.GridToFrame(), gridToFrame);
    EXPECT_EQ(shown.Model.Settings().Dt, 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Grids, VisualisationModelBadGrid,
                         ::testing::Values(TBadGridRow{"NoPoints", RectilinearGrid(0, 0, 0, 1, 0, 1), kNoPointsMessage},
                                           TBadGridRow{"NoExtentInY", RectilinearGrid(3, 2, 0, 1, 0, 0),
                                                       kNoExtentInYMessage}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(VisualisationModel, ATimestepThatDoesNotFitTheGridIsRefused) {
    TGridModel shown;
    TVisualisationModel& model = shown.Model;
    ASSERT_TRUE(model.ShowTimestep(UniformData(shown.Grid, {0.6f, 0.8f, 0.0f, 2.0f}), 3));
    EXPECT_FLOAT_EQ(model.Ranges().FMaxMagnitude, 1.0f);
    EXPECT_EQ(model.Ranges().FMaxValue[3], 2.0f);
    EXPECT_EQ(model.FrameRequest().RandomStream, FrameRandomSeed(model.WindowStream(), 3));
    EXPECT_FALSE(model.ShowTimestep(UniformData(RectilinearGrid(4, 4, 0, 1, 0, 1), {3.0f, 4.0f}), 4));
    EXPECT_EQ(model.Timestep(), 3);
    EXPECT_FLOAT_EQ(model.Ranges().FMaxMagnitude, 1.0f);
}

struct TRangeRow {
    const char* Name;
    int32_t AdditionalFields;
    float FieldLow, FieldHigh;  // component 3 runs between these
    float ExpectedMin3, ExpectedMax3;
};

class VisualisationModelRanges : public ::testing::TestWithParam<TRangeRow> {};

TEST_P(VisualisationModelRanges, StartFromZeroAndCoverEveryRecordOfTheTimestepShown) {
    const TRangeRow& row = GetParam();
    TVisualisationModel model;
    model.SetExtent(kExtent);
    const TGridData grid = RectilinearGrid(4, 2, 0.0f, 1.0f, 0.0f, 1.0f, row.AdditionalFields);
    model.SetGrid(grid);
    const int32_t stride = RecordStride(grid);
    ASSERT_TRUE(model.ShowTimestep(view_test::MakeData(grid, [&](int32_t i, int32_t j) {
        std::vector<float> record(static_cast<std::size_t>(stride));
        const float t = static_cast<float>(i + 4 * j) / 7.0f;
        for (int32_t c = 0; c < stride; ++c) record[static_cast<std::size_t>(c)] = 1.0f + c;
        if (stride > 3) record[3] = row.FieldLow + t * (row.FieldHigh - row.FieldLow);
        return record;
    }), 0));
    const TDataRanges& ranges = model.FrameRequest().Ranges;
    EXPECT_FLOAT_EQ(ranges.FMinValue[3], row.ExpectedMin3);
    EXPECT_FLOAT_EQ(ranges.FMaxValue[3], row.ExpectedMax3);
    for (int32_t c = 0; c < kRangeComponents; ++c) {
        EXPECT_EQ(ranges.FMinValue[c], c == 3 ? row.ExpectedMin3 : 0.0f) << "component " << c;
        if (c == 3) continue;
        EXPECT_EQ(ranges.FMaxValue[c], c < stride ? 1.0f + c : 0.0f) << "component " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, VisualisationModelRanges,
                         ::testing::Values(TRangeRow{"Positive", 1, 2.0f, 5.0f, 0.0f, 5.0f},
                                           TRangeRow{"Negative", 1, -3.0f, -1.0f, -3.0f, 0.0f},
                                           TRangeRow{"NoAdditionalField", 0, 0.0f, 0.0f, 0.0f, 0.0f},
                                           TRangeRow{"EightAdditionalFields", 8, 2.0f, 5.0f, 0.0f, 5.0f}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(VisualisationModel, AHeldScaleKeepsTheWidestRangeUntilTheFieldChanges) {
    TGridModel shown;
    TVisualisationModel& model = shown.Model;
    model.ShowTimestep(UniformData(shown.Grid, {1, 0, 0, 4.0f}), 0);
    model.SetToggle(TViewToggle::HoldScale, true);
    model.ShowTimestep(UniformData(shown.Grid, {1, 0, 0, -2.0f}), 1);
    EXPECT_EQ(model.RangeInForce().Min, -2.0f);
    EXPECT_EQ(model.RangeInForce().Max, 4.0f);
    // Without holding, the timestep's own extent.
    model.SetToggle(TViewToggle::HoldScale, false);
    EXPECT_EQ(model.RangeInForce().Max, -2.0f);
    // A fixed range stands over both.
    model.SetFixedRange(TValueRange{-1.0f, 1.0f});
    EXPECT_EQ(model.RangeInForce().Max, 1.0f);
    EXPECT_EQ(*model.FrameRequest().BackgroundScale, model.BackgroundScale());
}

TEST(VisualisationModel, NumbersAreCheckedAndAFarTooLongStepIsWarnedAbout) {
    TGridModel shown;
    TVisualisationModel& model = shown.Model;
    const float dSep = model.Settings().DSep;
    const TParameterOutcome refused = model.SetDSep(0.0f);
    EXPECT_EQ(refused.Refused, CheckDSep(0.0f));
    EXPECT_EQ(model.Settings().DSep, dSep);
    const TParameterOutcome warned = model.SetDt(2.5f);
    EXPECT_FALSE(warned.Refused);
    EXPECT_EQ(warned.Warning, DtWarning(2.5f, dSep, model.Settings().DTest));
    EXPECT_EQ(model.FrameRequest().Settings.Dt, 2.5f);
    // The same value again changes nothing and warns no more.
    EXPECT_FALSE(model.SetDt(2.5f).Warning);
    EXPECT_EQ(model.SetArrowAreaSize(0.4f), CheckArrowAreaSize(0.4f));
    EXPECT_EQ(model.Settings().ArrowAreaSize, TFrameSettings().ArrowAreaSize);
}

TEST(VisualisationModel, ADSepTooSmallForTheVisibleRegionIsRefusedAndFitsOnceZoomedIn) {
    TGridModel shown;
    TVisualisationModel& model = shown.Model;
    // 5 x 4 grid units at dSep 1e-3 need 5000 x 4000 cells of the separation grid.
    const float dSep = 1e-3f;
    const TParameterOutcome whole = model.SetDSep(dSep);
    ASSERT_TRUE(whole.Refused);
    EXPECT_EQ(whole.Refused, CheckDSepForRegion(dSep, Vector2(0, 0), Vector2(3, 3)));
    // Zoomed in far, the few visible cells need far fewer.
    for (int zoom = 0; zoom < 6; ++zoom) model.ZoomToRect(model.KeyZoomRect(true));
    const TIndexRegion region = model.VisibleRegion();
    EXPECT_LE(region.Max.x - region.Min.x, 1);
    EXPECT_LE(region.Max.y - region.Min.y, 1);
    EXPECT_FALSE(model.SetDSep(dSep).Refused);
    EXPECT_EQ(model.Settings().DSep, dSep);
}

struct TToggleRow {
    const char* Name;
    TViewToggle Toggle;
    bool TFrameSettings::*Setting;  // what the frame request carries; null: none
};

class VisualisationModelToggle : public ::testing::TestWithParam<TToggleRow> {};

TEST_P(VisualisationModelToggle, IsHeldByTheModelAndReachesTheFrame) {
    TGridModel shown;
    TVisualisationModel& model = shown.Model;
    int changes = 0;
    model.Observe([&] { ++changes; });
    const bool start = model.Toggle(GetParam().Toggle);
    model.SetToggle(GetParam().Toggle, !start);
    EXPECT_EQ(model.Toggle(GetParam().Toggle), !start);
    EXPECT_GE(changes, 1);
    if (GetParam().Setting != nullptr) {
        EXPECT_EQ(model.FrameRequest().Settings.*GetParam().Setting, !start);
    }
    model.SetToggle(GetParam().Toggle, start);
    EXPECT_EQ(model.Toggle(GetParam().Toggle), start);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, VisualisationModelToggle,
    ::testing::Values(TToggleRow{"Background", TViewToggle::Background, &TFrameSettings::Background},
                      TToggleRow{"VariableArrowLength", TViewToggle::VariableArrowLength,
                                 &TFrameSettings::VariableArrowLength},
                      TToggleRow{"GlyphMapping", TViewToggle::GlyphMapping, &TFrameSettings::GlyphMapping},
                      TToggleRow{"AntialiasLines", TViewToggle::AntialiasLines, &TFrameSettings::AntialiasLines},
                      TToggleRow{"Axes", TViewToggle::Axes, &TFrameSettings::Axes},
                      TToggleRow{"FillEmptyRegions", TViewToggle::FillEmptyRegions,
                                 &TFrameSettings::FillEmptyRegions},
                      TToggleRow{"SmoothBackground", TViewToggle::SmoothBackground,
                                 &TFrameSettings::SmoothBackground},
                      TToggleRow{"YAxisUp", TViewToggle::YAxisUp, nullptr},
                      TToggleRow{"HoldScale", TViewToggle::HoldScale, nullptr},
                      TToggleRow{"SuperSampling", TViewToggle::SuperSampling, nullptr},
                      TToggleRow{"ForceRepaint", TViewToggle::ForceRepaint, nullptr},
                      TToggleRow{"CoherentAnimation", TViewToggle::CoherentAnimation, nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(VisualisationModel, SupersamplingDoublesTheFrameAndLaysTheViewOutAgain) {
    TGridModel shown;
    TVisualisationModel& model = shown.Model;
    const TMatrix3 unitToScreen = model.View().FUnitToScreen;
    model.SetToggle(TViewToggle::SuperSampling, true);
    const TFrameRequest request = model.FrameRequest();
    EXPECT_EQ(request.SuperSampleFactor, 2);
    EXPECT_EQ(request.View.FSuperSample, MatScale(Vector2(2.0f, 2.0f)));
    EXPECT_EQ(request.View.FUnitToScreen, unitToScreen);
}

TEST(VisualisationModel, YAxisUpMirrorsTheGridAndShowsItWhole) {
    TGridModel shown;
    TVisualisationModel& model = shown.Model;
    model.ZoomToRect(model.KeyZoomRect(true));
    model.SetToggle(TViewToggle::YAxisUp, true);
    EXPECT_EQ(model.View().FView, MatIdentity());
    // The grid's top edge (y = 3) now lies at the window's top.
    EXPECT_NEAR(model.View().GridToFramePixel(Vector2(0.0f, 3.0f)).y, 0.0f, 1e-3f);
}

TEST(VisualisationModel, FitToPageCentresTheGridInTheVisiblePartOnly) {
    TGridModel shown;
    TVisualisationModel& model = shown.Model;
    model.SetExtent({614, 518, false, 600, 480});
    model.FitToPage();
    const TVector2 topLeft = model.View().GridToFramePixel(Vector2(0.0f, 0.0f));
    const TVector2 bottomRight = model.View().GridToFramePixel(Vector2(4.0f, 3.0f));
    EXPECT_NEAR((topLeft.x + bottomRight.x) / 2.0f, 300.0f, 0.5f);
    EXPECT_NEAR((topLeft.y + bottomRight.y) / 2.0f, 240.0f, 0.5f);
    const TFrameRequest request = model.FrameRequest();
    EXPECT_EQ(request.VisibleWidth, 600);
    EXPECT_EQ(request.VisibleHeight, 480);
}

TEST(VisualisationModel, ZoomAndPanChangeTheViewOnlyWithAGrid) {
    TVisualisationModel empty;
    empty.SetExtent(kExtent);
    EXPECT_FALSE(empty.ZoomToRect({10, 10, 100, 100}));
    TGridModel shown;
    TVisualisationModel& model = shown.Model;
    int changes = 0;
    model.Observe([&] { ++changes; });
    EXPECT_FALSE(model.ZoomToRect({10, 10, 10, 100}));  // no width
    EXPECT_EQ(changes, 0);
    const TVector2 grabbed = model.View().WindowPixelToGrid(100.0f, 120.0f);
    model.PanByPixels(40, -30);
    EXPECT_EQ(changes, 1);
    const TVector2 moved = model.View().GridToFramePixel(grabbed);
    EXPECT_NEAR(moved.x, 140.0f, 1e-3f);
    EXPECT_NEAR(moved.y, 90.0f, 1e-3f);
    model.ResetView();
    EXPECT_EQ(model.View().FView, MatIdentity());
}

TEST(VisualisationModel, SeedsReachTheFrameRequest) {
    TGridModel shown;
    TVisualisationModel& model = shown.Model;
    model.SelectMode(TDisplayMode::RungeKutta);
    model.SetClickSeed(20, 30);
    EXPECT_FALSE(model.FrameRequest().ClickSeed);
    EXPECT_EQ(*model.FrameRequest(true).ClickSeed, MakePoint(20, 30));
    ASSERT_TRUE(model.AddParticleSeed(0, 0));
    const TFrameRequest request = model.FrameRequest();
    ASSERT_EQ(request.ParticleSeeds.size(), 1u);
    EXPECT_NEAR(request.ParticleSeeds[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(request.ParticleSeeds[0].y, 0.0f, 1e-5f);
    model.ClearParticleSeeds();
    EXPECT_TRUE(model.FrameRequest().ParticleSeeds.empty());
    TVisualisationModel empty;
    EXPECT_FALSE(empty.AddParticleSeed(0, 0));
}

TEST(VisualisationModel, ThePointerReadsTheBaseGridPointOfItsCell) {
    TGridModel shown;
    const TVisualisationModel& model = shown.Model;
    // 614 / 4 = 153.5 pixels a grid unit.
    const TPointedGridPoint pointed = model.PointedGridPoint(200, 160);
    EXPECT_EQ(pointed.Base, MakePoint(1, 1));
    EXPECT_FALSE(pointed.Local);
    // Beyond W x H the nearest pixel stands in.
    EXPECT_EQ(model.PointedGridPoint(5000, 100).Base, model.PointedGridPoint(613, 100).Base);
    EXPECT_EQ(model.PointedGridPoint(5000, 100).Base, MakePoint(3, 0));
}

}  // namespace
