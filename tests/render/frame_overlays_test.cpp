// What a frame shows over its layer: the frame of axes round the grid, ticked
// in its coordinates, and the place of the colour bar.

#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "tests/render/frame_request_fixture.h"
#include "tools/fields.h"
#include "render/frameoverlays.h"
#include "render/framerenderer.h"

namespace {

struct TAxisTextRow {
    const char* Name;
    double Value, Step;
    bool AlongX, Geographic;
    const char* Text;
};

class AxisTickTextTest : public ::testing::TestWithParam<TAxisTextRow> {};

TEST_P(AxisTickTextTest, ReadsDegreesOnGeographicGrids) {
    const TAxisTextRow& row = GetParam();
    EXPECT_EQ(AxisTickText(row.Value, row.Step, row.AlongX, row.Geographic), row.Text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AxisTickTextTest,
    ::testing::Values(TAxisTextRow{"East", 6, 1, true, true, "6\u00B0E"},
                      TAxisTextRow{"West", -3.5, 0.5, true, true, "3.5\u00B0W"},
                      TAxisTextRow{"North", 52, 1, false, true, "52\u00B0N"},
                      TAxisTextRow{"South", -10, 5, false, true, "10\u00B0S"},
                      TAxisTextRow{"PlainNegative", -2, 1, true, false, "\u22122"},
                      TAxisTextRow{"PlainFraction", 0.25, 0.25, false, false, "0.25"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The double gyre on [0, 2] x [0, 1] in 300 x 200: 150 pixels a unit, the
// grid box from (0, 0) to (300, 150).
TFrameRequest AxesRequest(bool axes) {
    static const TFieldData field = LoadField(TFieldOptions{}, 0);
    TFrameRequest request = FieldFrameRequest(field, TDisplayMode::DataGrid, 300, 200);
    request.Settings.Axes = axes;
    return request;
}

int BlackPixelsInRow(const QImage& frame, int y) {
    int count = 0;
    for (int x = 0; x < frame.width(); ++x) count += frame.pixel(x, y) == qRgb(0, 0, 0);
    return count;
}

TEST(Axes, FrameTheGridBoxWithTicksAndLabels) {
    const QImage plain = TFrameRenderer(AxesRequest(false)).Compose();
    const QImage framed = TFrameRenderer(AxesRequest(true)).Compose();
    // The box's lower edge (grid y = 1 at frame row 150) is a black line across the frame.
    EXPECT_EQ(BlackPixelsInRow(framed, 150), framed.width());
    EXPECT_LT(BlackPixelsInRow(plain, 150), framed.width() / 4);
    // Tick marks stand up from the lower edge at x = 0.5, 1 and 1.5 (frame columns 75, 150, 225).
    for (const int x : {75, 150, 225}) EXPECT_EQ(framed.pixel(x, 147), qRgb(0, 0, 0)) << x;
    // Below the box the frame stays as it was.
    for (int y = 152; y < framed.height(); ++y)
        for (int x = 0; x < framed.width(); ++x) ASSERT_EQ(framed.pixel(x, y), plain.pixel(x, y)) << x << " " << y;
}

}  // namespace

namespace {

// The double gyre fills 300 x 150 of the 300 x 200 window; panned down by
// 60 pixels it leaves the top strip free instead of the bottom one.
TEST(ColourBarPlace, IsACornerThatCoversNoGrid) {
    TFrameRequest request = AxesRequest(false);
    request.Settings.Mode = TDisplayMode::ArrowPlot;
    const QRect below = ColourBarRect(request);
    EXPECT_GT(below.top(), 150);
    EXPECT_GT(below.left(), 100);  // bottom right
    request.View.PanByPixels(0, 60);
    const QRect above = ColourBarRect(request);
    EXPECT_LT(above.bottom(), 60);
    EXPECT_EQ(above.left(), below.left());  // top right
    // Zoomed in, the grid fills the window: bottom right, over the grid.
    request.View.ZoomToRect({100, 100, 130, 120});
    EXPECT_EQ(ColourBarRect(request), below);
}

}  // namespace

namespace {

int DarkPixels(const QImage& frame, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) dark += qGray(frame.pixel(x, y)) < 128;
    return dark;
}

// A named field's bar carries its title on a line above the bar; the
// three-colour bar of a field without a name has none.
TEST(ColourBarTitle, StandsAboveTheBar) {
    TFrameRequest request = AxesRequest(false);
    request.Settings.Mode = TDisplayMode::ArrowPlot;
    const QRect untitled = ColourBarRect(request);
    request.ScaleTitle = "Sea surface temperature (\u00B0C)";
    const QRect titled = ColourBarRect(request);
    EXPECT_EQ(titled.bottom(), untitled.bottom());
    EXPECT_GT(titled.width(), untitled.width());  // as wide as its title
    const QImage frame = TFrameRenderer(request).Compose();
    const QRect titleLine(titled.left(), titled.top() - 14, titled.width(), 12);
    EXPECT_GT(DarkPixels(frame, titleLine), 30);
    // A colour map names the field even without a title of the data set's.
    request.ScaleTitle.clear();
    request.Settings.ColourMap = TColourMap::Viridis;
    EXPECT_LT(ColourBarRect(request).top(), untitled.top());
}

}  // namespace
