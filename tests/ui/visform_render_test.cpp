// Frame composition: frame sizes, the grid index maps, the background
// colours and the data grid dots.

#include <gtest/gtest.h>

#include <cmath>
#include <future>

#include <QAction>

#include <string>
#include <vector>

#include "tests/ui/visform_fixture.h"
#include "render/frame.h"
#include "render/framerenderer.h"
#include "ui/visform.h"

using namespace visform_test;

namespace {

// A 5 x 5 grid over [0, 4] x [0, 4]: in a 512 x 512 window the unit box
// fills 512 pixels, so one grid cell is 128 x 128 pixels and every scale
// involved is a power of two.
constexpr QSize kSquareWindow(512, 512);
constexpr int kCell = 128;

TGridData SquareGrid(int32_t additionalFields = 1) {
    return RectilinearGrid(5, 5, 0.0f, 1.0f, 0.0f, 1.0f, additionalFields);
}

// The pixel in the middle of cell (i, j) of SquareGrid.
QPoint CellCentre(int i, int j) { return QPoint(i * kCell + kCell / 2, j * kCell + kCell / 2); }

}  // namespace

// A window's frame is a function of its request: composed twice at once on
// two threads, with the caches the window hands beside it, it is the same
// picture to the byte, and the same as the one the window shows.
TEST(VisFormRender, TheSameRequestDrawsTheSameFrameOnTwoThreadsAtOnce) {
    auto form = MakeForm();
    const TGridData grid = RectilinearGrid(24, 16, 0.0f, 1.0f, 0.0f, 1.0f);
    form->SetGrid(grid);
    form->UpdateDataSet(MakeData(grid, [](int32_t i, int32_t j) {
        return std::vector<float>{static_cast<float>(j) - 8.0f, 12.0f - static_cast<float>(i), 0.0f,
                                  static_cast<float>(i * j)};
    }));
    form->Enable1Click();
    form->RungeKuttaIntegration1Click();
    const QImage shown = form->Frame();
    const TFrameRequest request = form->FrameRequest();
    const TFrameCaches caches = form->FrameCaches();
    auto compose = [&request, &caches] { return TFrameRenderer(request, caches).Compose(); };
    std::future<QImage> first = std::async(std::launch::async, compose);
    std::future<QImage> second = std::async(std::launch::async, compose);
    const QImage a = first.get();
    const QImage b = second.get();
    ASSERT_EQ(a.size(), kWindow);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, shown);
    EXPECT_GT(CountPixels(a, [](TRgb c) { return c == kBlack; }), 100);
}

TEST(VisFormRender, ReductionAveragesEachBlockRoundingHalfUp) {
    QImage raw(4, 2, QImage::Format_BGR888);
    raw.setPixel(0, 0, qRgb(0, 10, 255));
    raw.setPixel(1, 0, qRgb(1, 10, 255));
    raw.setPixel(0, 1, qRgb(0, 11, 0));
    raw.setPixel(1, 1, qRgb(1, 11, 0));
    for (int x = 2; x < 4; ++x)
        for (int y = 0; y < 2; ++y) raw.setPixel(x, y, qRgb(7, 7, 7));
    const QImage reduced = ReduceFrame2x2(raw);
    ASSERT_EQ(reduced.size(), QSize(2, 1));
    EXPECT_EQ(reduced.format(), QImage::Format_BGR888);
    // 2/4 = 0.5 -> 1, 42/4 = 10.5 -> 11, 510/4 = 127.5 -> 128.
    EXPECT_EQ(PixelAt(reduced, 0, 0), (TRgb{1, 11, 128}));
    EXPECT_EQ(PixelAt(reduced, 1, 0), (TRgb{7, 7, 7}));
}

struct TFrameSizeRow {
    const char* Name;
    bool SuperSample;
    QSize Raw, Shown;
};

inline void PrintTo(const TFrameSizeRow& row, std::ostream* out) { *out << row.Name; }

class VisFormFrameSize : public ::testing::TestWithParam<TFrameSizeRow> {};

TEST_P(VisFormFrameSize, FollowsTheOuterSizeAndTheFactor) {
    auto form = MakeForm();
    const TGridData grid = RectilinearGrid(4, 3, 0.0f, 1.0f, 0.0f, 1.0f);
    form->SetGrid(grid);
    form->UpdateDataSet(UniformData(grid, {1, 1, 0, 0}));
    if (GetParam().SuperSample) form->N2x2SSAntialiasing1Click();
    for (QAction* mode : {Part(*form, "DataGrid1"), Part(*form, "ArrowPlot1"), Part(*form, "EulerIntegration1")}) {
        mode->trigger();
        EXPECT_EQ(form->ComposeRawFrame().size(), GetParam().Raw);
        EXPECT_EQ(form->ComposeRawFrame().format(), QImage::Format_BGR888);
        EXPECT_EQ(form->ComposeFrame().size(), GetParam().Shown);
        EXPECT_EQ(form->Frame().size(), GetParam().Shown);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Factors, VisFormFrameSize,
    ::testing::Values(TFrameSizeRow{"Single", false, QSize(614, 518), QSize(614, 518)},
                      TFrameSizeRow{"Supersampled", true, QSize(1228, 1036), QSize(614, 518)}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TMapRow {
    const char* Name;
    int Pixel;
    int32_t Entry;
};

inline void PrintTo(const TMapRow& row, std::ostream* out) { *out << row.Name; }

class VisFormMap : public ::testing::TestWithParam<TMapRow> {};

TEST_P(VisFormMap, NamesTheCellOfEveryPixel) {
    // Grid lines at x = 1 ... 5 and y = 2 ... 6; the view halves the picture,
    // so one grid unit is 64 pixels and the lines fall on pixels 0, 64, ...,
    // 256, leaving room beyond the last line.
    auto form = MakeForm(kSquareWindow);
    form->SetGrid(RectilinearGrid(5, 5, 1.0f, 1.0f, 2.0f, 1.0f));
    form->Model().SetViewMatrix(MatScale(Vector2(0.5f, 0.5f)));
    std::vector<int32_t> columns(512), rows(512);
    form->MapScreenToGrid(form->Model().WindowToGrid(), columns, rows);
    EXPECT_EQ(columns[static_cast<std::size_t>(GetParam().Pixel)], GetParam().Entry);
    EXPECT_EQ(rows[static_cast<std::size_t>(GetParam().Pixel)], GetParam().Entry);
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, VisFormMap,
    ::testing::Values(TMapRow{"OnTheFirstLine", 0, -1}, TMapRow{"InTheFirstCell", 1, 0},
                      TMapRow{"OnTheSecondLine", 64, 0}, TMapRow{"InTheSecondCell", 65, 1},
                      TMapRow{"OnTheLastLine", 256, 3}, TMapRow{"BeyondTheLastLine", 257, 5},
                      TMapRow{"FarBeyond", 511, 5}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(VisFormRender, MapNeverHoldsTheLastIndex) {
    auto form = MakeForm(kSquareWindow);
    form->SetGrid(RectilinearGrid(4, 3, 0.0f, 1.0f, 0.0f, 1.0f));
    form->Model().SetViewMatrix(MatMultiply(MatScale(Vector2(0.5f, 0.5f)), MatTranslate(Vector2(0.25f, 0.3f))));
    std::vector<int32_t> columns(400), rows(400);
    form->MapScreenToGrid(form->Model().WindowToGrid(), columns, rows);
    for (int32_t entry : columns) {
        EXPECT_NE(entry, 3);
        EXPECT_GE(entry, -1);
        EXPECT_LE(entry, 4);
    }
    for (int32_t entry : rows) EXPECT_NE(entry, 2);
    EXPECT_EQ(columns.front(), -1);
    EXPECT_EQ(columns.back(), 4);
    EXPECT_EQ(rows.back(), 3);
}

struct TBackgroundRow {
    const char* Name;
    bool Enable;
    std::vector<float> Record;  // at cell (1, 1); every other record is (1, 1, 0, field)
    TRgb Expected;
};

inline void PrintTo(const TBackgroundRow& row, std::ostream* out) { *out << row.Name; }

class VisFormBackground : public ::testing::TestWithParam<TBackgroundRow> {};

TEST_P(VisFormBackground, ColoursTheFirstAdditionalField) {
    // The field runs from -4 to 8; most cells hold 1.
    auto form = MakeForm(kSquareWindow);
    const TGridData grid = SquareGrid();
    form->SetGrid(grid);
    const std::vector<float> record = GetParam().Record;
    form->UpdateDataSet(MakeData(grid, [&](int32_t i, int32_t j) {
        if (i == 1 && j == 1) return record;
        if (i == 0 && j == 0) return std::vector<float>{1, 1, 0, -4};
        if (i == 3 && j == 3) return std::vector<float>{1, 1, 0, 8};
        return std::vector<float>{1, 1, 0, 1};
    }));
    if (GetParam().Enable) form->Enable1Click();
    form->ArrowPlot1Click();
    QImage frame = form->ComposeRawFrame();
    frame.fill(Qt::white);
    form->DrawBackground(frame);
    const QPoint at = CellCentre(1, 1);
    EXPECT_EQ(PixelAt(frame, at.x(), at.y()), GetParam().Expected);
    // The whole cell takes the colour of its base grid point.
    EXPECT_EQ(PixelAt(frame, kCell + 1, kCell + 1), GetParam().Expected);
    EXPECT_EQ(PixelAt(frame, 2 * kCell, 2 * kCell), GetParam().Expected);
    // The next cell has its own colour.
    if (GetParam().Enable) {
        EXPECT_NE(PixelAt(frame, 2 * kCell + 1, 2 * kCell + 1), GetParam().Expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, VisFormBackground,
    ::testing::Values(
        TBackgroundRow{"Maximum", true, {1, 2, 0, 8}, {255, 0, 0}},
        TBackgroundRow{"Zero", true, {1, 2, 0, 0}, {255, 255, 0}},
        TBackgroundRow{"Minimum", true, {1, 2, 0, -4}, {0, 255, 0}},
        TBackgroundRow{"HalfMaximum", true, {1, 2, 0, 4}, {255, 128, 0}},
        TBackgroundRow{"HalfMinimum", true, {1, 2, 0, -2}, {128, 255, 0}},
        TBackgroundRow{"DisabledStaysWhite", false, {1, 2, 0, 8}, {255, 255, 255}},
        TBackgroundRow{"ZeroXVelocityIsColoured", true, {0, 2, 0, 8}, {255, 0, 0}},
        TBackgroundRow{"ZeroYVelocityStaysWhite", false, {3, 0, 0, 8}, {255, 255, 255}},
        TBackgroundRow{"ZeroVelocityIsColoured", true, {0, 0, 0, 8}, {255, 0, 0}},
        TBackgroundRow{"NaNVelocityIsGrey", true, {std::nanf(""), 2, 0, 8}, {150, 150, 150}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(VisFormRender, BeyondTheGridIsGrey) {
    auto form = MakeForm(QSize(640, 512));
    const TGridData grid = SquareGrid();
    form->SetGrid(grid);
    form->UpdateDataSet(UniformData(grid, {1, 1, 0, 3}));
    form->Enable1Click();
    form->ArrowPlot1Click();
    QImage frame = form->ComposeRawFrame();
    form->DrawBackground(frame);
    // The last grid line is at pixel 512; the columns beyond it and the
    // pixels on the first grid line map outside the grid.
    EXPECT_EQ(PixelAt(frame, 513, 50), kGrey);
    EXPECT_EQ(PixelAt(frame, 639, 50), kGrey);
    EXPECT_EQ(PixelAt(frame, 0, 50), kGrey);
    EXPECT_EQ(PixelAt(frame, 50, 0), kGrey);
    EXPECT_EQ(PixelAt(frame, 50, 50), (TRgb{255, 0, 0}));  // the field's maximum everywhere
    EXPECT_EQ(PixelAt(frame, 512, 511), (TRgb{255, 0, 0}));
}

// A velocity-only data set colours its speed, here the same everywhere: the maximum's colour.
TEST(VisFormRender, WithoutAnAdditionalFieldTheSpeedIsColoured) {
    auto form = MakeForm(kSquareWindow);
    const TGridData grid = SquareGrid(0);
    form->SetGrid(grid);
    form->UpdateDataSet(UniformData(grid, {1, 1, 0}));
    form->Enable1Click();
    form->ArrowPlot1Click();
    QImage frame = form->ComposeRawFrame();
    form->DrawBackground(frame);
    EXPECT_EQ(PixelAt(frame, 150, 150), (TRgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(frame, 0, 150), kGrey);
}

TEST(VisFormRender, AFieldThatIsNowherePositiveShowsZeroInTheMediumColour) {
    auto form = MakeForm(kSquareWindow);
    const TGridData grid = SquareGrid();
    form->SetGrid(grid);
    form->UpdateDataSet(UniformData(grid, {1, 1, 0, 0}));
    ASSERT_EQ(form->Model().Ranges().FMaxValue[3], 0.0f);
    form->Enable1Click();
    form->ArrowPlot1Click();
    QImage frame = form->ComposeRawFrame();
    form->DrawBackground(frame);
    EXPECT_EQ(PixelAt(frame, 150, 150), (TRgb{255, 255, 0}));
}

// The index maps read x as growing with i; a grid whose x falls with i is
// drawn through its cells instead, as any grid that is not axis-aligned.
TEST(VisFormRender, DecreasingGridLinesAreDrawnThroughTheCells) {
    auto form = MakeForm(kSquareWindow);
    const TGridData grid = RectilinearGrid(5, 5, 4.0f, -1.0f, 0.0f, 1.0f);
    form->SetGrid(grid);
    form->UpdateDataSet(UniformData(grid, {1, 1, 0, 1}));
    form->Enable1Click();
    form->ArrowPlot1Click();
    QImage frame = form->ComposeRawFrame();
    form->DrawBackground(frame);
    // The field is 1 everywhere, its maximum: the high colour fills the grid.
    const TRgb high = PixelAt(frame, 256, 256);
    EXPECT_EQ(high, (TRgb{255, 0, 0}));
    EXPECT_EQ(CountPixels(frame, [](TRgb c) { return !(c == kGrey); }),
              CountPixels(frame, [&](TRgb c) { return c == high; }));
    std::vector<int32_t> columns(512), rows(512);
    form->MapScreenToGrid(MatInverse(form->Model().GridToFrame()), columns, rows);
    for (int32_t entry : columns) EXPECT_TRUE(entry == -1 || entry == 5) << entry;
}

TEST(VisFormRender, DataGridIsOneBlackDotPerVisiblePoint) {
    auto form = MakeForm(kSquareWindow);
    const TGridData grid = SquareGrid();
    form->SetGrid(grid);
    form->UpdateDataSet(UniformData(grid, {0, 0, 0, 0}));
    form->Enable1Click();  // no background in this mode whatever the switch says
    form->Model().SetViewMatrix(MatScale(Vector2(0.75f, 0.75f)));
    const QImage frame = form->ComposeFrame();
    // Points at pixels 0, 96, ..., 384 in both directions: 25 dots.
    EXPECT_EQ(CountPixels(frame, [](TRgb c) { return c == kBlack; }), 25);
    EXPECT_EQ(CountPixels(frame, [](TRgb c) { return !(c == kBlack) && !(c == kWhite); }), 0);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) EXPECT_EQ(PixelAt(frame, 96 * i, 96 * j), kBlack);
}

TEST(VisFormRender, DataGridSkipsPointsJustOutsideTheFrame) {
    // 512 x 512 frame: the points of the last row and column land on pixel
    // 512, one past the edge.
    auto form = MakeForm(kSquareWindow);
    form->SetGrid(SquareGrid());
    EXPECT_EQ(CountPixels(form->Frame(), [](TRgb c) { return c == kBlack; }), 16);
    EXPECT_EQ(PixelAt(form->Frame(), 384, 384), kBlack);
    // One pixel to the left: the first column lands on -1, the last on 511.
    form->Model().SetViewMatrix(MatTranslate(Vector2(-1.0f / 512.0f, 0.0f)));
    form->Redraw();
    EXPECT_EQ(CountPixels(form->Frame(), [](TRgb c) { return c == kBlack; }), 16);
    EXPECT_EQ(PixelAt(form->Frame(), 511, 0), kBlack);
    EXPECT_EQ(PixelAt(form->Frame(), 0, 0), kWhite);
}

TEST(VisFormRender, SupersampledDataGridDotsAreHalfToned) {
    auto form = MakeForm(kSquareWindow);
    form->SetGrid(SquareGrid());
    form->N2x2SSAntialiasing1Click();
    const QImage raw = form->ComposeRawFrame();
    EXPECT_EQ(PixelAt(raw, 256, 256), kBlack);
    const QImage shown = form->Frame();
    // One black pixel in a 2 x 2 block of white averages to 191.25 -> 191.
    EXPECT_EQ(PixelAt(shown, 128, 128), (TRgb{191, 191, 191}));
}
