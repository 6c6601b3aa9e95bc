// What a window shows of real data at first sight: y up, the colour bar of
// the background's scale, the background field and its held scale.

#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>

#include <vector>

#include "tests/ui/visform_fixture.h"
#include "render/framerenderer.h"
#include "render/frameoverlays.h"
#include "render/streamlinedisplay.h"
#include "ui/visform.h"
#include "view/gridmaps.h"

using namespace visform_test;

namespace {

// A 6 x 5 grid over [0, 5] x [0, 4] with two additional fields: field 1 is
// i - j, field 2 is 10 * i.
TGridData LookGrid() { return RectilinearGrid(6, 5, 0.0f, 1.0f, 0.0f, 1.0f, 2); }

std::unique_ptr<TQuorvelForm> LookForm(bool yUp) {
    auto form = MakeForm();
    const TGridData grid = LookGrid();
    form->SetGrid(grid);
    if (yUp) form->YAxisUp1Click();
    form->UpdateDataSet(MakeData(grid, [](int32_t i, int32_t j) {
        return std::vector<float>{1.0f + i, 1.0f + j, 0.0f, static_cast<float>(i - j),
                                  10.0f * i};
    }));
    return form;
}

// The window pixel of a grid position.
QPoint WindowPixelOf(const TQuorvelForm& form, TVector2 grid) {
    const TVector3 p = MatTransform(MatInverse(form.Model().WindowToGrid()), Vector3(grid.x, grid.y, 1));
    return QPoint(RoundToInt(p.x), RoundToInt(p.y));
}

// Switching Y Axis Up sets the choice of new windows: each test puts it back.
class VisFormYUp : public ::testing::TestWithParam<bool> {
protected:
    ~VisFormYUp() override { SetNewWindowChoices(FBefore); }
    const TNewWindowChoices FBefore = NewWindowChoices();
};

TEST_P(VisFormYUp, TheReadoutNamesTheGridPointUnderThePointer) {
    auto form = LookForm(GetParam());
    for (const TVector2 inside : {Vector2(2.5f, 1.5f), Vector2(0.5f, 3.5f), Vector2(4.5f, 0.5f)}) {
        const QPoint at = WindowPixelOf(*form, inside);
        form->FormMouseMove(Qt::NoModifier, at.x(), at.y());
        // The base grid point of the cell, and its velocity (1 + i, 1 + j).
        const int i = static_cast<int>(inside.x);
        const int j = static_cast<int>(inside.y);
        EXPECT_EQ(form->windowTitle(),
                  QStringLiteral("GridPos: %1.00 : %2.00 / Vector: %3.00 : %4.00")
                      .arg(i)
                      .arg(j)
                      .arg(1 + i)
                      .arg(1 + j));
    }
}

// On a sheared grid (x = i + j / 2, y = j) the readout names the cell that
// holds the pointer, not the one the first row and column would suggest.
TEST_P(VisFormYUp, TheReadoutNamesTheCellUnderThePointerOfAShearedGrid) {
    std::vector<TVector3> points;
    for (int32_t j = 0; j < 5; ++j)
        for (int32_t i = 0; i < 6; ++i) points.push_back(Vector3(i + 0.5f * j, static_cast<float>(j), 0.0f));
    const TGridData grid = PointGrid(6, 5, std::move(points), 2);
    auto form = MakeForm();
    form->SetGrid(grid);
    if (GetParam()) form->YAxisUp1Click();
    form->UpdateDataSet(MakeData(grid, [](int32_t i, int32_t j) {
        return std::vector<float>{1.0f + i, 1.0f + j, 0.0f, 0.0f, 0.0f};
    }));
    for (const TPoint cell : {MakePoint(0, 3), MakePoint(2, 1), MakePoint(4, 3)}) {
        // The middle of the cell, which the first row's x would put in cell i + 1.
        const float x = cell.x + 0.5f + 0.5f * (cell.y + 0.5f), y = cell.y + 0.5f;
        const QPoint at = WindowPixelOf(*form, Vector2(x, y));
        form->FormMouseMove(Qt::NoModifier, at.x(), at.y());
        EXPECT_EQ(form->windowTitle(),
                  QStringLiteral("GridPos: %1 : %2 / Vector: %3 : %4")
                      .arg(FormatReadoutNumber(cell.x + 0.5f * cell.y), FormatReadoutNumber(static_cast<float>(cell.y)),
                           FormatReadoutNumber(1.0f + cell.x), FormatReadoutNumber(1.0f + cell.y)));
    }
}

TEST_P(VisFormYUp, ACtrlClickSeedsAtTheGridPointUnderThePointer) {
    auto form = LookForm(GetParam());
    const QPoint at = WindowPixelOf(*form, Vector2(3.5f, 2.5f));
    const TFrameRequest request = form->FrameRequest();
    std::vector<int32_t> columns(614), rows(518);
    MapScreenToGrid(request.Grid, request.View.FrameToGrid(), columns, rows);
    const TSeedPoint seed = SeedAtPixel(request.Grid, columns, rows, at.x(), at.y());
    EXPECT_EQ(seed.I, 3);
    EXPECT_EQ(seed.J, 2);
    TPoint indexMin, indexMax;
    VisibleIndexRange(request.Grid, columns, rows, indexMin, indexMax);
    EXPECT_EQ(indexMin, MakePoint(0, 0));
    // The lowest indices lie at the bottom of a mirrored frame.
    EXPECT_EQ(indexMin, MakePoint(0, 0));
}

TEST_P(VisFormYUp, TheGridIsAnchoredAtTheTopLeftWithItsTopRowThere) {
    auto form = LookForm(GetParam());
    const float topY = GetParam() ? 4.0f : 0.0f;
    EXPECT_EQ(WindowPixelOf(*form, Vector2(0.0f, topY)), QPoint(0, 0));
    const TVector2 back = form->Model().View().WindowPixelToGrid(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(back.x, 0.0f);
    EXPECT_FLOAT_EQ(back.y, topY);
}

INSTANTIATE_TEST_SUITE_P(Axes, VisFormYUp, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "YUp" : "YDown"; });

TEST(VisFormYUpChoice, IsRememberedForTheNextNewWindow) {
    const TNewWindowChoices before = NewWindowChoices();
    auto first = MakeForm();
    EXPECT_FALSE(Part(*first, "YAxisUp1")->isChecked());
    Part(*first, "YAxisUp1")->trigger();
    EXPECT_TRUE(first->Model().View().FYUp);
    auto second = MakeForm();
    EXPECT_TRUE(Part(*second, "YAxisUp1")->isChecked());
    EXPECT_TRUE(second->Model().View().FYUp);
    SetNewWindowChoices(before);
}

// Arrows follow the mirror: a flow (1, 1) points down-right with y down and
// up-right with y up, so the head lies in that quarter of the first area.
TEST_P(VisFormYUp, ArrowsPointAlongTheFlowAsShown) {
    auto form = MakeForm();
    const TGridData grid = RectilinearGrid(6, 5, 0.0f, 1.0f, 0.0f, 1.0f);
    form->SetGrid(grid);
    if (GetParam()) form->YAxisUp1Click();
    form->UpdateDataSet(UniformData(grid, {1.0f, 1.0f, 0.0f, 0.0f}));
    form->VariableArrowLength1Click();  // fixed: 16 pixels
    form->ArrowPlot1Click();
    const QImage& frame = form->Frame();
    auto darkIn = [&](int top) {
        int dark = 0;
        for (int y = top; y < top + 9; ++y)
            for (int x = 11; x < 20; ++x) dark += IsDark(frame, x, y);
        return dark;
    };
    const int upper = darkIn(1);
    const int lower = darkIn(11);
    if (GetParam()) {
        EXPECT_GT(upper, 0);
        EXPECT_EQ(lower, 0);
    } else {
        EXPECT_GT(lower, 0);
        EXPECT_EQ(upper, 0);
    }
}

// The colour bar: a field from -14.4 to 16.1.
TFrameRequest BarRequest(bool background) {
    const TGridData grid = LookGrid();
    auto form = MakeForm();
    form->SetGrid(grid);
    form->UpdateDataSet(MakeData(grid, [](int32_t i, int32_t j) {
        const float value = i == 5 && j == 4 ? 16.1f : (i == 0 && j == 0 ? -14.4f : 1.0f);
        return std::vector<float>{1.0f, 1.0f, 0.0f, value, 0.0f};
    }));
    form->ArrowPlot1Click();
    if (background) form->Enable1Click();
    return form->FrameRequest();
}

TEST(ColourBar, ShowsTheScaleWithItsNumbers) {
    const TFrameRequest request = BarRequest(true);
    const QImage frame = TFrameRenderer(request).Compose();
    const QRect bar = ColourBarRect(request);
    ASSERT_TRUE(QRect(0, 0, 614, 518).contains(bar));
    const int middle = bar.top() + bar.height() / 2;
    EXPECT_EQ(PixelAt(frame, bar.left(), middle), (TRgb{0, 255, 0}));          // low: lime
    EXPECT_EQ(PixelAt(frame, bar.right(), middle), (TRgb{255, 0, 0}));         // high: red
    EXPECT_EQ(PixelAt(frame, bar.left() + bar.width() / 2, middle), (TRgb{255, 255, 0}));
    // Three numbers under the bar: at its left, its middle and its right.
    auto darkUnder = [&](int left, int right) {
        int dark = 0;
        for (int y = bar.bottom() + 1; y < bar.bottom() + 16; ++y)
            for (int x = left; x < right; ++x) dark += IsDark(frame, x, y);
        return dark;
    };
    const int third = bar.width() / 3;
    EXPECT_GT(darkUnder(bar.left(), bar.left() + third), 5);
    EXPECT_GT(darkUnder(bar.left() + third, bar.right() - third), 2);
    EXPECT_GT(darkUnder(bar.right() - third, bar.right()), 5);
    EXPECT_EQ(ScaleNumberText(-14.4f), "\u221214.4");
    EXPECT_EQ(ScaleNumberText(16.1f), "16.1");
}

// A data set with a velocity only (u, v, w per point): the background
// colours the speed |(1 + i, 0)|, from 0 to 6, and the bar names it.
TEST(ColourBar, AVelocityOnlyDataSetColoursAndNamesTheSpeed) {
    const TGridData grid = RectilinearGrid(6, 5, 0.0f, 1.0f, 0.0f, 1.0f, 0);
    auto form = MakeForm();
    form->SetGrid(grid);
    form->UpdateDataSet(MakeData(grid, [](int32_t i, int32_t) {
        return std::vector<float>{1.0f + i, 0.0f, 0.0f};
    }));
    form->ArrowPlot1Click();
    form->Enable1Click();
    EXPECT_EQ(form->Model().BackgroundField(), kSpeedField);
    EXPECT_EQ(form->Model().BackgroundScale(), (TValueRange{0.0f, 6.0f}));
    const TFrameRequest request = form->FrameRequest();
    const QImage frame = TFrameRenderer(request).Compose();
    const QRect bar = ColourBarRect(request);
    EXPECT_EQ(PixelAt(frame, bar.right(), bar.top() + bar.height() / 2), (TRgb{255, 0, 0}));
    // Between "0" at the left and "6.00" at the right stands the field's name.
    int dark = 0;
    for (int y = bar.bottom() + 1; y < bar.bottom() + 16; ++y)
        for (int x = bar.left() + bar.width() / 3; x < bar.right() - bar.width() / 3; ++x)
            dark += IsDark(frame, x, y);
    EXPECT_GT(dark, 10);
    // The first cell's base point holds speed 1 of 6: green 255 * 5 / 6 = 212.5, to even.
    const QPoint first = WindowPixelOf(*form, Vector2(0.5f, 0.5f));
    EXPECT_EQ(PixelAt(frame, first.x(), first.y()), (TRgb{255, 212, 0}));
}

TEST(ColourBar, IsHiddenWithTheBackground) {
    const TFrameRequest request = BarRequest(false);
    const QImage frame = TFrameRenderer(request).Compose();
    const QRect bar = ColourBarRect(request);
    for (int x = bar.left(); x <= bar.right(); ++x)
        EXPECT_NE(PixelAt(frame, x, bar.top() + 2), (TRgb{0, 255, 0})) << x;
}

TEST(ColourBar, FollowsTheTimestep) {
    const TGridData grid = LookGrid();
    auto form = MakeForm();
    form->SetGrid(grid);
    form->ArrowPlot1Click();
    form->Enable1Click();
    form->UpdateDataSet(UniformData(grid, {1.0f, 1.0f, 0.0f, 2.0f, 0.0f}));
    const QImage first = form->Frame().copy(ColourBarRect(form->FrameRequest()).adjusted(0, 0, 0, 20));
    form->UpdateDataSet(UniformData(grid, {1.0f, 1.0f, 0.0f, 7.5f, 0.0f}));
    const QImage second =
        form->Frame().copy(ColourBarRect(form->FrameRequest()).adjusted(0, 0, 0, 20));
    EXPECT_NE(first, second);  // "2.00" became "7.50"
}

TEST(BackgroundFieldMenu, ListsTheFieldsAndTheSpeed) {
    auto form = LookForm(false);
    QStringList captions;
    for (QAction* item : Part<QMenu>(*form, "Field1")->actions()) captions << item->text();
    EXPECT_EQ(captions, QStringList({"Field 1", "Field 2", "Speed |v|"}));
    EXPECT_TRUE(Part<QMenu>(*form, "Field1")->actions()[0]->isChecked());
    EXPECT_EQ(form->Model().BackgroundField(), 1);
}

TEST(BackgroundFieldMenu, NamesTheFieldsAsTheDataSetDoes) {
    auto form = LookForm(false);
    form->SetLabels({{{"Sea surface temperature", "degC"}, {"depth", ""}}, "m s-1"});
    QStringList captions;
    for (QAction* item : Part<QMenu>(*form, "Field1")->actions()) captions << item->text();
    EXPECT_EQ(captions, QStringList({"Sea surface temperature (\u00B0C)", "depth", "Speed (m s\u207B\u00B9)"}));
    EXPECT_TRUE(Part<QMenu>(*form, "Field1")->actions()[0]->isChecked());
    EXPECT_EQ(Part<QLabel>(*form, "Label2")->text(), "High Sea surface temperature (\u00B0C)");
    EXPECT_GE(Part<QLabel>(*form, "Label2")->width(), Part<QLabel>(*form, "Label2")->sizeHint().width());
    captions.clear();
    for (QAction* item : Part<QMenu>(*form, "LineColour1")->actions()) captions << item->text();
    EXPECT_EQ(captions, QStringList({"&Streamline Color", "Sea surface temperature (\u00B0C)", "depth",
                                     "Speed (m s\u207B\u00B9)"}));
}

TEST(BackgroundFieldMenu, AChosenFieldColoursTheBackground) {
    auto form = LookForm(false);
    form->ArrowPlot1Click();
    form->Enable1Click();
    Part<QMenu>(*form, "Field1")->actions()[1]->trigger();  // Field 2: 10 * i, from 0 to 50
    EXPECT_EQ(form->Model().BackgroundField(), 2);
    EXPECT_EQ(form->Model().BackgroundScale(), (TValueRange{0.0f, 50.0f}));
    // Grid points with i = 4 hold 40 of at most 50 (the last column is never a base point).
    const QPoint at = WindowPixelOf(*form, Vector2(4.5f, 1.5f));
    EXPECT_EQ(PixelAt(form->Frame(), at.x(), at.y()), (TRgb{255, 51, 0}));
    EXPECT_EQ(Part<QLabel>(*form, "Label2")->text(), "High Field 2");
    Part<QMenu>(*form, "Field1")->actions()[2]->trigger();  // the speed
    EXPECT_EQ(form->Model().BackgroundField(), kSpeedField);
    EXPECT_EQ(Part<QLabel>(*form, "Label3")->text(), "Zero Speed |v|");
    Part<QMenu>(*form, "Field1")->actions()[0]->trigger();
    EXPECT_EQ(Part<QLabel>(*form, "Label4")->text(), "Low Pressure");
    // A colour map's legend shows its ends and middle; viridis' middle is no zero.
    form->SelectColourMap(TColourMap::Viridis);
    EXPECT_EQ(Part<QLabel>(*form, "Label3")->text(), "Middle Pressure");
    EXPECT_EQ(Part<QFrame>(*form, "Shape1")->palette().color(QPalette::Window), QColor(0xFD, 0xE7, 0x25));
    EXPECT_EQ(Part<QFrame>(*form, "Shape3")->palette().color(QPalette::Window), QColor(0x44, 0x01, 0x54));
    form->SelectColourMap(TColourMap::Blend);
    EXPECT_EQ(Part<QLabel>(*form, "Label3")->text(), "Zero Pressure");
    EXPECT_EQ(Part<QFrame>(*form, "Shape1")->palette().color(QPalette::Window), QColor(255, 0, 0));
}

TEST(BackgroundFieldMenu, HoldScaleKeepsTheWidestRangeOverTimesteps) {
    const TGridData grid = LookGrid();
    auto form = MakeForm();
    form->SetGrid(grid);
    form->ArrowPlot1Click();
    form->Enable1Click();
    form->UpdateDataSet(UniformData(grid, {1.0f, 1.0f, 0.0f, 10.0f, 0.0f}));
    form->HoldScale1Click();
    form->UpdateDataSet(UniformData(grid, {1.0f, 1.0f, 0.0f, 5.0f, 0.0f}));
    EXPECT_EQ(form->Model().BackgroundScale(), (TValueRange{0.0f, 10.0f}));
    const QPoint at = WindowPixelOf(*form, Vector2(2.5f, 1.5f));
    // 5 of a held 10: half way from yellow to red.
    EXPECT_EQ(PixelAt(form->Frame(), at.x(), at.y()), (TRgb{255, 128, 0}));
    form->HoldScale1Click();  // off: the timestep's own range, 5 is its maximum
    EXPECT_EQ(PixelAt(form->Frame(), at.x(), at.y()), (TRgb{255, 0, 0}));
}

}  // namespace
