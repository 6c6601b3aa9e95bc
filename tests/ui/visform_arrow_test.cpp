// The arrow plot: one arrow per area, their lengths, shaft widths and heads,
// the areas left empty, and supersampled arrows measured after reduction.

#include <gtest/gtest.h>

#include <QAction>
#include <QPainter>

#include <cmath>
#include <string>
#include <vector>

#include "tests/ui/visform_fixture.h"
#include "render/frame.h"
#include "ui/visform.h"

using namespace visform_test;

namespace {

// 65 x 65 grid points over [0, 64]^2: in a 512 x 512 window one cell is
// 8 pixels, so every 20-pixel area centre (10, 30, ..., 510) lies inside.
constexpr QSize kArrowWindow(512, 512);
constexpr int kAreaCount = 26;
constexpr float kTinySpeed = 1e-6f;  // non-zero, but too small to tilt an arrow

TGridData ArrowGrid() { return RectilinearGrid(65, 65, 0.0f, 1.0f, 0.0f, 1.0f); }

// Contiguous dark pixels through (x, y) along the row, or along the column.
int RunAlongRow(const QImage& image, int x, int y) {
    if (!IsDark(image, x, y)) return 0;
    int first = x, last = x;
    while (first > 0 && IsDark(image, first - 1, y)) --first;
    while (last + 1 < image.width() && IsDark(image, last + 1, y)) ++last;
    return last - first + 1;
}

int RunAlongColumn(const QImage& image, int x, int y) {
    if (!IsDark(image, x, y)) return 0;
    int first = y, last = y;
    while (first > 0 && IsDark(image, x, first - 1)) --first;
    while (last + 1 < image.height() && IsDark(image, x, last + 1)) ++last;
    return last - first + 1;
}

QImage WhiteFrame(int width, int height) { return NewFrame(QSize(width, height)); }

std::unique_ptr<TQuorvelForm> ArrowForm(const TDataSet& data, bool variable) {
    auto form = MakeForm(kArrowWindow);
    form->SetGrid(ArrowGrid());
    form->UpdateDataSet(data);
    form->ArrowPlot1Click();
    if (Part(*form, "VariableArrowLength1")->isChecked() != variable) form->VariableArrowLength1Click();
    return form;
}

}  // namespace

struct TArrowShapeRow {
    const char* Name;
    float Length;
    int Back, Tip;    // offsets of the arrow's ends from its centre along the row
    int ShaftWidth;   // dark pixels across the shaft
    int HeadBase;     // offset of the head's base from the centre
    int HeadSpan;     // dark pixels across the head at its base
};

inline void PrintTo(const TArrowShapeRow& row, std::ostream* out) { *out << row.Name; }

class VisFormArrowShape : public ::testing::TestWithParam<TArrowShapeRow> {};

TEST_P(VisFormArrowShape, ShaftAndHeadFollowTheLength) {
    const TArrowShapeRow& row = GetParam();
    TQuorvelForm form;
    QImage frame = WhiteFrame(100, 100);
    {
        QPainter canvas(&frame);
        form.DrawArrow(canvas, MakePoint(50, 50), Vector2(3.0f, 0.0f), row.Length);
    }
    // The dark run of the centre row goes from the back end to the tip.
    EXPECT_EQ(RunAlongRow(frame, 50, 50), row.Tip - row.Back + 1);
    EXPECT_TRUE(IsDark(frame, 50 + row.Back, 50));
    EXPECT_TRUE(IsDark(frame, 50 + row.Tip, 50));
    // Across the shaft, halfway between its back end and the centre.
    EXPECT_EQ(RunAlongColumn(frame, 50 + row.Back / 2, 50), row.ShaftWidth);
    EXPECT_EQ(RunAlongColumn(frame, 50 + row.HeadBase, 50), row.HeadSpan);
    // Nothing but arrow colour on white.
    EXPECT_EQ(CountPixels(frame, [](TRgb c) { return !(c == kWhite) && !(c == kBlack); }), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, VisFormArrowShape,
    // 16: shaft from 8 behind to 8 ahead, pen 2, head 4 long and 8 wide.
    // 15: the half shaft 7.5 rounds to even at both ends (-8 and +8).
    // 5: pen width 0.5 rounds to 0, the thinnest line.
    ::testing::Values(TArrowShapeRow{"Sixteen", 16.0f, -8, 8, 2, 4, 9},
                      TArrowShapeRow{"Twenty", 20.0f, -10, 10, 2, 5, 11},
                      TArrowShapeRow{"FifteenRoundsWidthUp", 15.0f, -8, 8, 2, 4, 9},
                      TArrowShapeRow{"FiveIsThinnest", 5.0f, -2, 2, 1, 1, 3},
                      TArrowShapeRow{"ThirtyTwo", 32.0f, -16, 16, 3, 8, 17}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(VisFormArrow, ArrowColourIsUsed) {
    TQuorvelForm form;
    form.Model().SetColour(TColourSlot::Arrow, 0x0000FF);  // red
    QImage frame = WhiteFrame(60, 60);
    {
        QPainter canvas(&frame);
        form.DrawArrow(canvas, MakePoint(30, 30), Vector2(1.0f, 1.0f), 16.0f);
    }
    EXPECT_EQ(PixelAt(frame, 30, 30), (TRgb{255, 0, 0}));
    EXPECT_EQ(CountPixels(frame, [](TRgb c) { return !(c == kWhite) && !(c == TRgb{255, 0, 0}); }),
              0);
}

TEST(VisFormArrow, OneFixedLengthArrowPerAreaCentredAtTenThirtyAndSoOn) {
    auto form = ArrowForm(UniformData(ArrowGrid(), {2.0f, kTinySpeed, 0, 0}), false);
    const QImage& frame = form->Frame();
    for (int r = 0; r < kAreaCount; ++r)
        for (int c = 0; c < kAreaCount; ++c) {
            const int x = 20 * c + 10;
            const int y = 20 * r + 10;
            // The last column of areas is cut by the frame's edge at 511.
            ASSERT_EQ(RunAlongRow(frame, x, y), c + 1 < kAreaCount ? 17 : 10)
                << "area " << c << ", " << r;
            // The shaft is 2 pixels wide; the areas' corners stay empty.
            EXPECT_EQ(RunAlongColumn(frame, x - 4, y), 2);
            EXPECT_FALSE(IsDark(frame, 20 * c, 20 * r));
        }
}

TEST(VisFormArrow, VariableLengthGrowsWithTheSpeed) {
    // Speed 5 (the largest) in the first column of areas (grid columns 0 to
    // 2, pixels up to 24), a tiny speed everywhere else.
    const TDataSet data = MakeData(ArrowGrid(), [](int32_t i, int32_t) {
        return i <= 2 ? std::vector<float>{5.0f, kTinySpeed, 0, 0}
                      : std::vector<float>{1e-3f, kTinySpeed, 0, 0};
    });
    auto form = ArrowForm(data, true);
    const QImage& frame = form->Frame();
    // 20 pixels: the whole area, from 10 behind to 10 ahead of the centre.
    EXPECT_EQ(RunAlongRow(frame, 10, 250), 21);
    EXPECT_TRUE(IsDark(frame, 0, 250));
    EXPECT_FALSE(IsDark(frame, 21, 250));
    // 20 * 0.15 = 3 pixels: the shortest arrow, drawn with the thinnest pen.
    for (int x : {30, 250, 410}) {
        const int shortest = RunAlongRow(frame, x, 250);
        EXPECT_GE(shortest, 3) << x;
        EXPECT_LE(shortest, 5) << x;
        EXPECT_EQ(RunAlongColumn(frame, x, 250), 1) << x;
    }
}

TEST(VisFormArrow, ArrowsWhereOneComponentIsZeroNoneWhereBothAre) {
    const TDataSet data = MakeData(ArrowGrid(), [](int32_t, int32_t j) {
        if (j < 20) return std::vector<float>{1.0f, 0.0f, 0, 0};  // uniform flow along x
        if (j < 40) return std::vector<float>{0.0f, 0.0f, 0, 0};  // at rest: no direction
        return std::vector<float>{0.0f, 1.0f, 0, 0};             // uniform flow along y
    });
    auto form = ArrowForm(data, false);
    const QImage& frame = form->Frame();
    // Grid rows 20 .. 39 lie in pixels 160 .. 319; arrows reach 13 pixels about their centres.
    for (int y = 175; y < 305; ++y)
        for (int x = 0; x < 512; ++x) ASSERT_FALSE(IsDark(frame, x, y)) << x << ", " << y;
    int horizontal = 0, vertical = 0;
    for (int x = 0; x < 512; ++x) horizontal += IsDark(frame, x, 10) ? 1 : 0;
    for (int y = 320; y < 512; ++y) vertical += IsDark(frame, 10, y) ? 1 : 0;
    // 26 horizontal arrows of 16 pixels along the first row of areas, 10 vertical ones above.
    EXPECT_GE(horizontal, 26 * 15);
    EXPECT_GE(vertical, 10 * 15);
}

TEST(VisFormArrow, AllZeroFieldShowsTheBackgroundAlone) {
    auto form = ArrowForm(UniformData(ArrowGrid(), {0, 0, 0, 0}), true);
    EXPECT_EQ(form->Model().Ranges().FMaxMagnitude, 0.0f);
    // A flow at rest is data: the background colours it, and no arrow has a direction.
    const QImage& frame = form->Frame();
    // Only the first grid line's pixels map outside the grid.
    EXPECT_EQ(CountPixels(frame, [](TRgb c) { return c == kGrey; }), frame.width() + frame.height() - 1);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) ASSERT_FALSE(IsDark(frame, x, y)) << x << ", " << y;
}

TEST(VisFormArrow, CentresBelowTheFrameAreSkipped) {
    // A 100-pixel-high window with areas of 16: centres 8 ... 104, the last
    // one outside the frame.
    auto form = MakeForm(QSize(100, 100));
    const TGridData grid = RectilinearGrid(51, 51, 0.0f, 1.0f, 0.0f, 1.0f);
    form->SetGrid(grid);
    form->UpdateDataSet(UniformData(grid, {kTinySpeed, 1.0f, 0, 0}));
    form->Model().SetArrowAreaSize(16.0f);
    form->VariableArrowLength1Click();  // fixed length: 12.8 rounds to 13
    form->ArrowPlot1Click();
    // Vertical arrows 13 pixels long at rows 8, 24, ..., 88; one centred at
    // 104 would reach up to row 98.
    for (int y = 8; y < 100; y += 16) EXPECT_TRUE(IsDark(form->Frame(), 8, y)) << y;
    for (int y = 96; y < 100; ++y) EXPECT_FALSE(IsDark(form->Frame(), 8, y)) << y;
}

TEST(VisFormArrow, SupersampledArrowsMeasureTheSameAfterReduction) {
    auto single = ArrowForm(UniformData(ArrowGrid(), {2.0f, kTinySpeed, 0, 0}), false);
    auto doubled = ArrowForm(UniformData(ArrowGrid(), {2.0f, kTinySpeed, 0, 0}), false);
    doubled->N2x2SSAntialiasing1Click();
    const QImage raw = doubled->ComposeRawFrame();
    ASSERT_EQ(raw.size(), QSize(1024, 1024));
    // In the raw frame: areas of 40, arrows of 32 with a shaft 3 wide.
    EXPECT_EQ(RunAlongRow(raw, 20, 20), 33);
    EXPECT_EQ(RunAlongColumn(raw, 12, 20), 3);
    const QImage& shown = doubled->Frame();
    ASSERT_EQ(shown.size(), kArrowWindow);
    auto marked = [](const QImage& image, int x, int y) {
        return !(PixelAt(image, x, y) == kWhite);
    };
    for (int c = 0; c + 1 < kAreaCount; c += 4) {
        const int x = 20 * c + 10;
        EXPECT_TRUE(IsDark(shown, x, 10)) << x;
        // The arrow covers the same 17 window pixels of its row.
        for (int dx = -8; dx <= 8; ++dx) EXPECT_TRUE(marked(shown, x + dx, 10)) << x + dx;
        if (c > 0) {
            EXPECT_FALSE(marked(shown, x - 10, 10));
        }
        EXPECT_EQ(RunAlongRow(single->Frame(), x, 10), 17);
    }
}
