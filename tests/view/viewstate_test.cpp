// The view state without a window: the grid's placement in the unit square,
// the fit into W x H, zooming to rectangles, the key and wheel rectangles,
// pans, and the transforms between pixels and grid coordinates.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/view/grid_fixture.h"
#include "geometry/error.h"
#include "view/viewstate.h"

namespace {

using view_test::RectilinearGrid;

// A 4 x 4 grid over [0, 3]^2 laid over W x H.
TViewState SquareView(int32_t width, int32_t height, int32_t factor = 1) {
    TViewState view;
    // The grid is placed before the fit because the screen scale depends on its proportions: in a
    // 614 x 518 window a 2 x 1 grid gets 614 and a square one 518.
    view.PlaceGrid(RectilinearGrid(4, 4, 0.0f, 1.0f, 0.0f, 1.0f));
    view.Fit(width, height, factor);
    return view;
}

void ExpectMatrixNear(const TMatrix3& actual, const TMatrix3& expected, float tolerance) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "m[" << r << "][" << c << "]";
}

// UnitScale is one over the longer side of the box, and ScreenScale is the number of window pixels
// for one unit of the unit square.
struct TFitRow {
    const char* Name;
    float Width, Height;  // of the grid's bounding box
    int32_t WindowWidth, WindowHeight;
    float UnitScale;
    float ScreenScale;
};

// Makes GoogleTest show the row's name in failures instead of the object's bytes.
inline void PrintTo(const TFitRow& row, std::ostream* out) { *out << row.Name; }

class ViewStateFit : public ::testing::TestWithParam<TFitRow> {};

TViewState FittedView(const TFitRow& row) {
    TViewState view;
    // Three points span two steps, so half the size is the spacing. The corner lies at (-1, 4),
    // away from the origin, so that a missing translation shows up.
    view.PlaceGrid(RectilinearGrid(3, 3, -1.0f, row.Width / 2, 4.0f, row.Height / 2));
    view.Fit(row.WindowWidth, row.WindowHeight, 1);
    return view;
}

TEST_P(ViewStateFit, ScalesTheGridIntoTheWindow) {
    const TFitRow& row = GetParam();
    const TViewState view = FittedView(row);
    // Exact comparison works here because every UnitScale in the table is a power of two.
    EXPECT_EQ(view.FGridToUnit.m[0][0], row.UnitScale);
    EXPECT_EQ(view.FGridToUnit.m[1][1], row.UnitScale);
    // The translation acts first: the corner (-1, 4) goes to (0, 0).
    EXPECT_FLOAT_EQ(view.FGridToUnit.m[0][2], row.UnitScale * 1.0f);
    EXPECT_FLOAT_EQ(view.FGridToUnit.m[1][2], row.UnitScale * -4.0f);
    EXPECT_EQ(view.FView, MatIdentity());
    EXPECT_EQ(view.FUnitToScreen, MatScale(Vector2(row.ScreenScale, row.ScreenScale)));
    EXPECT_EQ(view.FSuperSample, MatIdentity());
    EXPECT_EQ(view.FWidth, row.WindowWidth);
    EXPECT_EQ(view.FHeight, row.WindowHeight);
}

TEST_P(ViewStateFit, ShowsTheWholeGridFromTheTopLeftFillingOneSide) {
    const TFitRow& row = GetParam();
    const TViewState view = FittedView(row);
    const TVector2 topLeft = view.GridToFramePixel(Vector2(-1.0f, 4.0f));
    const TVector2 bottomRight = view.GridToFramePixel(Vector2(-1.0f + row.Width, 4.0f + row.Height));
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3f);
    EXPECT_NEAR(topLeft.y, 0.0f, 1e-3f);
    const float width = static_cast<float>(row.WindowWidth);
    const float height = static_cast<float>(row.WindowHeight);
    // The grid may not reach past the window on either side, and at least one side must be filled
    // to within half a pixel. Together these rule out a scale that is too large or too small.
    EXPECT_LE(bottomRight.x, width + 1e-2f);
    EXPECT_LE(bottomRight.y, height + 1e-2f);
    const bool fillsWidth = std::fabs(bottomRight.x - width) < 0.5f;
    const bool fillsHeight = std::fabs(bottomRight.y - height) < 0.5f;
    EXPECT_TRUE(fillsWidth || fillsHeight) << bottomRight.x << " x " << bottomRight.y;
}

// The screen scale is the smaller of the two that fit. An 8 x 1 grid becomes 1 x 0.125 in the unit
// square, so a 2000 x 100 window allows 2000 across and 100 / 0.125 = 800 down, and 800 is taken.
INSTANTIATE_TEST_SUITE_P(
    Grids, ViewStateFit,
    ::testing::Values(
        // The two worked examples: the tall grid fills the height as before,
        // the wide one now fills the width.
        TFitRow{"TwoWideOneHigh", 2.0f, 1.0f, 614, 518, 0.5f, 614.0f},
        TFitRow{"OneWideTwoHigh", 1.0f, 2.0f, 614, 518, 0.5f, 518.0f},
        TFitRow{"Square", 4.0f, 4.0f, 614, 518, 0.25f, 518.0f},
        TFitRow{"SquareInATallWindow", 4.0f, 4.0f, 300, 600, 0.25f, 300.0f},
        TFitRow{"SquareInASquareWindow", 4.0f, 4.0f, 400, 400, 0.25f, 400.0f},
        TFitRow{"ChannelEightByOne", 8.0f, 1.0f, 614, 518, 0.125f, 614.0f},
        TFitRow{"ChannelInAWiderWindow", 8.0f, 1.0f, 2000, 100, 0.125f, 800.0f},
        TFitRow{"TwoWideInAWiderWindow", 2.0f, 1.0f, 1000, 400, 0.5f, 800.0f},
        TFitRow{"TwoWideInATallWindow", 2.0f, 1.0f, 120, 160, 0.5f, 120.0f},
        TFitRow{"OneByEight", 1.0f, 8.0f, 614, 518, 0.125f, 518.0f},
        TFitRow{"OneByEightInANarrowWindow", 1.0f, 8.0f, 50, 600, 0.125f, 400.0f}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ViewState, SupersamplingScalesTheFrameOnly) {
    const TViewState plain = SquareView(614, 518, 1);
    const TViewState doubled = SquareView(614, 518, 2);
    EXPECT_EQ(doubled.FSuperSample, MatScale(Vector2(2.0f, 2.0f)));
    EXPECT_EQ(doubled.SuperSampleFactor(), 2);
    EXPECT_EQ(doubled.FUnitToScreen, plain.FUnitToScreen);
    // The supersampling matrix stands on the left and so acts last, on finished window pixels.
    // FUnitToScreen itself stays in window pixels whatever the factor.
    EXPECT_EQ(doubled.GridToFrame(), MatMultiply(MatScale(Vector2(2.0f, 2.0f)), plain.GridToFrame()));
}

// A grid (by default 3 x 2, unit spaced) with point (i, j) moved to p.
TGridData GridWithPoint(int32_t i, int32_t j, TVector3 p,
                        TGridData grid = RectilinearGrid(3, 2, 0.0f, 1.0f, 0.0f, 1.0f)) {
    // The list is copied before the change because grids share their points through a pointer.
    // Calls can be nested to move several points, as the row ExtentBeyondTheFloatRange does.
    auto points = std::make_shared<std::vector<TVector3>>(*grid.Points);
    (*points)[static_cast<std::size_t>(i + j * grid.DimX)] = p;
    grid.Points = points;
    return grid;
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct TBadGridRow {
    const char* Name;
    TGridData Grid;
    std::string Message;
};

inline void PrintTo(const TBadGridRow& row, std::ostream* out) { *out << row.Name; }

class ViewStateBadGrid : public ::testing::TestWithParam<TBadGridRow> {};

TEST_P(ViewStateBadGrid, IsRefusedWithoutAChange) {
    TViewState view = SquareView(300, 200);
    // The pan takes FView away from the identity, so a refused grid that reset the view would be
    // noticed below.
    view.PanStep(TPanDirection::Left);
    const TViewState before = view;
    try {
        view.PlaceGrid(GetParam().Grid);
        FAIL() << "the grid was accepted";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(error.what(), GetParam().Message);
    }
    EXPECT_EQ(view.FGridToUnit, before.FGridToUnit);
    EXPECT_EQ(view.FView, before.FView);
    EXPECT_EQ(view.FMaxX, before.FMaxX);
}

// When both directions are flat, the message about y is the one expected. In
// ExtentBeyondTheFloatRange each coordinate is finite, but 3e38 - (-3e38) = 6e38 exceeds the
// largest float, about 3.4e38, so the difference needs a check of its own.
INSTANTIATE_TEST_SUITE_P(
    Grids, ViewStateBadGrid,
    ::testing::Values(
        TBadGridRow{"NoPoints", RectilinearGrid(0, 0, 0.0f, 1.0f, 0.0f, 1.0f), kNoPointsMessage},
        TBadGridRow{"FlatInY", RectilinearGrid(3, 2, 0.0f, 1.0f, 5.0f, 0.0f), kNoExtentInYMessage},
        TBadGridRow{"AllPointsCoincide", RectilinearGrid(2, 2, 1.0f, 0.0f, 1.0f, 0.0f),
                    kNoExtentInYMessage},
        TBadGridRow{"InfiniteX", GridWithPoint(2, 1, Vector3(kInfinity, 1.0f, 0.0f)),
                    std::string("The grid has a coordinate that is not a finite number: point "
                                "i = 2, j = 1 is (inf, 1.000000).") + kByteOrderHint},
        TBadGridRow{"NegativeInfiniteYFirst", GridWithPoint(0, 0, Vector3(0.0f, -kInfinity, 0.0f)),
                    std::string("The grid has a coordinate that is not a finite number: point "
                                "i = 0, j = 0 is (0.000000, -inf).") + kByteOrderHint},
        TBadGridRow{"NotANumberInside", GridWithPoint(1, 1, Vector3(1.0f, std::nanf(""), 0.0f)),
                    std::string("The grid has a coordinate that is not a finite number: point "
                                "i = 1, j = 1 is (1.000000, nan).") + kByteOrderHint},
        TBadGridRow{"ExtentBeyondTheFloatRange",
                    GridWithPoint(2, 1, Vector3(3e38f, 1.0f, 0.0f),
                                  GridWithPoint(0, 0, Vector3(-3e38f, 0.0f, 0.0f))),
                    std::string("Floating point overflow while measuring the grid's extent.") +
                        kByteOrderHint}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ViewState, BoundsCoverEveryPoint) {
    TGridData grid = RectilinearGrid(2, 2, 0.0f, 1.0f, 0.0f, 1.0f);
    // Each of the four extremes sits on a different point, so looking at the corners of the grid
    // alone would not find them. The z values of 9 and -9 must have no influence. The aspect is
    // width over height, (2 + 3) / (7 + 2).
    grid.Points = std::make_shared<std::vector<TVector3>>(std::vector<TVector3>{
        Vector3(0.5f, -2.0f, 9.0f), Vector3(-3.0f, 1.0f, -9.0f), Vector3(2.0f, 0.0f, 0.0f),
        Vector3(1.0f, 7.0f, 0.0f)});
    const TGridBounds bounds = GridBoundsOf(grid);
    EXPECT_EQ(bounds.MinX, -3.0f);
    EXPECT_EQ(bounds.MaxX, 2.0f);
    EXPECT_EQ(bounds.MinY, -2.0f);
    EXPECT_EQ(bounds.MaxY, 7.0f);
    TViewState view;
    view.PlaceGrid(grid);
    EXPECT_FLOAT_EQ(view.GridAspect(), 5.0f / 9.0f);
}

TEST(ViewState, ZoomToARectangleOfTheWindowsProportions) {
    TViewState view = SquareView(600, 400);
    // At 400 pixels per unit, pixel 100 lies at 0.25 in the unit square, which keeps the numbers
    // below easy to follow.
    view.FUnitToScreen = MatScale(Vector2(400.0f, 400.0f));
    // The rectangle is 150 x 100, already in the window's proportion of 3 to 2, so it is not
    // widened.
    EXPECT_TRUE(view.ZoomToRect({100, 100, 250, 200}));
    // U1 = (0.25, 0.25), m = 0.25: scale 4 after a translation by -0.25.
    ExpectMatrixNear(view.FView,
                     MatMultiply(MatScale(Vector2(4.0f, 4.0f)), MatTranslate(Vector2(-0.25f, -0.25f))),
                     1e-5f);
    // The rectangle's bottom right, pixel (250, 200), is (0.625, 0.5) in the unit square. It lands
    // on the window's corner: (0.625 - 0.25) * 4 * 400 = 600 and (0.5 - 0.25) * 4 * 400 = 400.
    const TVector3 corner =
        MatTransform(MatMultiply(view.FUnitToScreen, view.FView), Vector3(0.625f, 0.5f, 1.0f));
    EXPECT_NEAR(corner.x, 600.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 400.0f, 1e-3f);
}

TEST(ViewState, ANarrowRectangleIsWidenedAboutItsCentre) {
    TViewState view = SquareView(600, 400);
    view.FUnitToScreen = MatScale(Vector2(400.0f, 400.0f));
    // A height of 100 calls for a width of 150 in this window, so the 50 pixel wide rectangle
    // grows by 50 on each side of its centre at x = 125.
    EXPECT_TRUE(view.ZoomToRect({100, 100, 150, 200}));
    // Widened to (50, 100)-(200, 200); m = 0.375, so the zoom factor is 8/3.
    EXPECT_NEAR(view.FView.m[0][0], 8.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(view.FView.m[1][1], 8.0f / 3.0f, 1e-5f);
    const TMatrix3 unitToWindow = MatMultiply(view.FUnitToScreen, view.FView);
    const TVector3 topLeft = MatTransform(unitToWindow, Vector3(0.125f, 0.25f, 1.0f));
    // Pixel (200, 200) of the widened rectangle is (0.5, 0.5) in the unit square, and goes to (0.5
    // - 0.125) * 8/3 * 400 = 400 across and (0.5 - 0.25) * 8/3 * 400 = 266.667 down.
    const TVector3 bottomRight = MatTransform(unitToWindow, Vector3(0.5f, 0.5f, 1.0f));
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3f);
    EXPECT_NEAR(topLeft.y, 0.0f, 1e-3f);
    EXPECT_NEAR(bottomRight.x, 400.0f, 1e-3f);
    EXPECT_NEAR(bottomRight.y, 266.667f, 1e-3f);
}

TEST(ViewState, AnEmptyRectangleChangesNothing) {
    TViewState view = SquareView(614, 518);
    // A rectangle without width or without height gives no usable zoom factor, so the call reports
    // false and leaves the view as it was.
    EXPECT_FALSE(view.ZoomToRect({10, 10, 10, 300}));
    EXPECT_FALSE(view.ZoomToRect({10, 10, 300, 10}));
    EXPECT_EQ(view.FView, MatIdentity());
}

// Wheel decides which input counts: ZoomIn is read for the keys and WheelDelta for the wheel, and
// the other is only filler.
struct TZoomRectRow {
    const char* Name;
    bool Wheel;
    bool ZoomIn;     // keys
    int WheelDelta;  // wheel
    TPixelRect Expected;
};

inline void PrintTo(const TZoomRectRow& row, std::ostream* out) { *out << row.Name; }

class ViewStateZoomRect : public ::testing::TestWithParam<TZoomRectRow> {};

TEST_P(ViewStateZoomRect, IsCentredOnTheWindow) {
    const TZoomRectRow& row = GetParam();
    const TViewState view = SquareView(614, 518);
    const TPixelRect rect = row.Wheel ? view.WheelZoomRect(row.WheelDelta) : view.KeyZoomRect(row.ZoomIn);
    EXPECT_EQ(rect, row.Expected) << rect.Left << ", " << rect.Top << ", " << rect.Right << ", "
                                  << rect.Bottom;
}

// The numbers fit a corner and a size that are rounded separately. Plus takes 0.8 of the window:
// 61.4 becomes 61 and 491.2 becomes 491, so the right edge is 552. Minus takes 1.2 times the
// window and reaches outside it, hence the negative corner. A positive wheel delta gives the same
// rectangle as Minus, while a negative one divides by 1.2, 614 / 1.2 = 511.7, and so differs from
// Plus.
INSTANTIATE_TEST_SUITE_P(
    Gestures, ViewStateZoomRect,
    ::testing::Values(TZoomRectRow{"Plus", false, true, 0, {61, 52, 552, 466}},
                      TZoomRectRow{"Minus", false, false, 0, {-61, -52, 676, 570}},
                      TZoomRectRow{"WheelAway", true, false, 120, {-61, -52, 676, 570}},
                      TZoomRectRow{"WheelTowards", true, false, -120, {51, 43, 563, 475}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Grids of either proportion: "+" shows its rectangle across the whole window.
class ViewStateZoomFills : public ::testing::TestWithParam<float> {};

TEST_P(ViewStateZoomFills, PlusShowsItsRectangleInTheWholeWindow) {
    TViewState view;
    view.PlaceGrid(RectilinearGrid(3, 3, 0.0f, GetParam(), 0.0f, 1.0f));
    view.Fit(614, 518, 1);
    const TPixelRect rect = view.KeyZoomRect(true);
    // The corner and the height are measured in grid coordinates before the zoom, because
    // ZoomToRect changes the view that these conversions use.
    const TVector2 topLeft =
        view.WindowPixelToGrid(static_cast<float>(rect.Left), static_cast<float>(rect.Top));
    const float heightBefore = view.WindowPixelToGrid(0.0f, static_cast<float>(rect.Bottom)).y -
                               view.WindowPixelToGrid(0.0f, static_cast<float>(rect.Top)).y;
    ASSERT_TRUE(view.ZoomToRect(rect));
    // The rectangle's top-left now lies at the window's top-left ...
    const TVector2 shown = view.GridToFramePixel(topLeft);
    // Half a pixel of tolerance is allowed for the position, while the height is compared relative
    // to its own size.
    EXPECT_NEAR(shown.x, 0.0f, 0.5f);
    EXPECT_NEAR(shown.y, 0.0f, 0.5f);
    // ... and its height, the window's shorter side, spans the window's height.
    const float heightAfter =
        view.WindowPixelToGrid(0.0f, 518.0f).y - view.WindowPixelToGrid(0.0f, 0.0f).y;
    EXPECT_NEAR(heightAfter, heightBefore, heightBefore * 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Grids, ViewStateZoomFills, ::testing::Values(1.0f, 2.0f),
                         [](const auto& info) { return info.param == 1.0f ? "Square" : "TwiceAsWide"; });

TEST(ViewState, APanMovesThePictureWithThePointer) {
    for (const float width : {1.0f, 2.0f}) {
        TViewState view;
        // The width is the step in x, so the grids are 2 x 2 and 4 x 2. They have different screen
        // scales in this window, and the pan must come out in pixels for both.
        view.PlaceGrid(RectilinearGrid(3, 3, 0.0f, width, 0.0f, 1.0f));
        view.Fit(614, 518, 1);
        const TVector2 grabbed = view.WindowPixelToGrid(100.0f, 120.0f);
        view.PanByPixels(40, -30);
        const TVector2 shown = view.GridToFramePixel(grabbed);
        // The grabbed point follows the pointer: 100 + 40 = 140 and 120 - 30 = 90.
        EXPECT_NEAR(shown.x, 140.0f, 1e-3f) << "width " << width;
        EXPECT_NEAR(shown.y, 90.0f, 1e-3f) << "width " << width;
    }
}

TEST(ViewState, ArrowStepsUndoEachOther) {
    TViewState view = SquareView(614, 518);
    const TMatrix3 start = view.FView;
    view.PanStep(TPanDirection::Left);
    // Left moves the picture to the right by 0.08 view units.
    EXPECT_FLOAT_EQ(view.FView.m[0][2], 0.08f);
    view.PanStep(TPanDirection::Right);
    view.PanStep(TPanDirection::Up);
    // Up moves the picture down, as y grows downwards in the window: a step names the way the view
    // goes, and the picture goes the other way.
    EXPECT_FLOAT_EQ(view.FView.m[1][2], 0.08f);
    view.PanStep(TPanDirection::Down);
    // Adding and subtracting 0.08 in floats need not cancel exactly, so the matrices are compared
    // with a tolerance.
    ExpectMatrixNear(view.FView, start, 1e-6f);
}

TEST(ViewState, ResetShowsTheWholeGridWithItsCornerAtTheTopLeft) {
    TViewState view = SquareView(614, 518);
    // A zoom and a pan come first so that the reset has both a scale and a translation to undo.
    ASSERT_TRUE(view.ZoomToRect(view.KeyZoomRect(true)));
    view.PanStep(TPanDirection::Down);
    view.ResetView();
    EXPECT_EQ(view.FView, MatIdentity());
    const TVector2 corner = view.GridToFramePixel(Vector2(0.0f, 0.0f));
    EXPECT_EQ(corner.x, 0.0f);
    EXPECT_EQ(corner.y, 0.0f);
}

TEST(ViewState, PixelAndGridPositionsCorrespond) {
    // With a factor of 2 the two conversions are no longer inverse to each other:
    // WindowPixelToGrid takes window pixels, GridToFramePixel gives supersampled ones. The tests
    // that go from one to the other and expect the same pixel use a factor of 1.
    const TViewState view = SquareView(614, 518, 2);
    // s = 518 window pixels per unit, the grid 3 wide: a grid unit is 518 / 3 pixels.
    const TVector2 grid = view.WindowPixelToGrid(259.0f, 518.0f);
    // 259 / 518 is half a unit, and half of the grid's width of 3 is 1.5.
    EXPECT_FLOAT_EQ(grid.x, 1.5f);
    EXPECT_FLOAT_EQ(grid.y, 3.0f);
    // Frame pixels are twice the window pixels.
    const TVector2 frame = view.GridToFramePixel(grid);
    EXPECT_NEAR(frame.x, 518.0f, 1e-3f);
    EXPECT_NEAR(frame.y, 1036.0f, 1e-3f);
}

TEST(ViewState, ZoomingOutBeyondFloatRangeIsAnErrorThatKeepsTheView) {
    TViewState view = SquareView(614, 518);
    bool raised = false;
    // Each press asks for a rectangle about 1.2 times the window, and 1.2 to the power 490 is
    // already beyond the largest float, so 2000 presses are ample and the bound only keeps a
    // failing test from running forever.
    for (int press = 0; press < 2000 && !raised; ++press) {
        // Taken anew before each press, since the view to be kept is the one left by the last
        // press that succeeded.
        const TMatrix3 before = view.FView;
        try {
            view.ZoomToRect(view.KeyZoomRect(false));
        } catch (const EQuorvelError&) {
            raised = true;
            EXPECT_EQ(view.FView, before);
        }
    }
    // Without this check the test would also pass if no press ever threw.
    EXPECT_TRUE(raised);
    // The view that is kept must itself be usable: no press before the error may have let an
    // infinity or a NaN into the matrix.
    for (const auto& row : view.FView.m)
        for (float element : row) EXPECT_TRUE(std::isfinite(element));
}

}  // namespace

namespace {

// Fit To Page: the bounding box inside the client part, centred, with the margin.
struct TFitToPageCase {
    const char* Name;
    float Width, Height;  // of the grid's box, from (-Width / 2, 1)
    bool YUp;
    int32_t VisibleWidth, VisibleHeight;  // of W x H = 614 x 518
};

inline void PrintTo(const TFitToPageCase& c, std::ostream* out) { *out << c.Name; }

class FitToPage : public ::testing::TestWithParam<TFitToPageCase> {};

TEST_P(FitToPage, CentresTheWholeBoxInsideTheVisiblePart) {
    const TFitToPageCase& c = GetParam();
    TViewState view;
    view.FYUp = c.YUp;
    view.PlaceGrid(RectilinearGrid(3, 3, -c.Width / 2, c.Width / 2, 1.0f, c.Height / 2));
    view.Fit(614, 518, 1);
    view.FitToPage(c.VisibleWidth, c.VisibleHeight);
    const TVector3 a = MatTransform(view.GridToFrame(), Vector3(-c.Width / 2, 1.0f, 1.0f));
    const TVector3 b = MatTransform(view.GridToFrame(), Vector3(c.Width / 2, 1.0f + c.Height, 1.0f));
    const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const double marginX = TViewState::kFitMargin * c.VisibleWidth, marginY = TViewState::kFitMargin * c.VisibleHeight;
    EXPECT_GE(left, marginX - 0.01);
    EXPECT_LE(right, c.VisibleWidth - marginX + 0.01);
    EXPECT_GE(top, marginY - 0.01);
    EXPECT_LE(bottom, c.VisibleHeight - marginY + 0.01);
    EXPECT_NEAR((left + right) / 2, c.VisibleWidth / 2.0, 0.01);
    EXPECT_NEAR((top + bottom) / 2, c.VisibleHeight / 2.0, 0.01);
    // As large as the margin allows: one pair of sides touches it.
    EXPECT_TRUE(std::fabs(left - marginX) < 0.01 || std::fabs(top - marginY) < 0.01);
    // y up keeps the box's top at the top.
    EXPECT_EQ(a.y > b.y, c.YUp);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, FitToPage,
    ::testing::Values(TFitToPageCase{"WideInTheClientArea", 8.0f, 2.0f, false, 600, 480},
                      TFitToPageCase{"TallInTheClientArea", 1.0f, 3.0f, false, 600, 480},
                      TFitToPageCase{"SquareYUp", 2.0f, 2.0f, true, 606, 489},
                      TFitToPageCase{"WholeFrame", 4.0f, 1.0f, false, 614, 518}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(FitToPage, AVisiblePartWithoutPixelsChangesNothing) {
    TViewState view = SquareView(614, 518);
    view.ZoomToRect({10, 10, 100, 100});
    const TMatrix3 before = view.FView;
    view.FitToPage(0, 480);
    EXPECT_EQ(view.FView, before);
}

}  // namespace
