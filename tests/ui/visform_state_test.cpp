// Window state and transforms: defaults, SetGrid, the fitted scale, data
// ranges, timestep loading and the life of a sub-window.

#include <gtest/gtest.h>

#include <limits>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <cmath>
#include <string>
#include <vector>

#include "tests/dataset/test_files.h"
#include "tests/ui/visform_fixture.h"
#include "tools/fields.h"
#include "ui/visform.h"

using namespace visform_test;

namespace {

// Drives a window object through its public handlers and reads its fields back to check grid
// state, transforms and data ranges. Most tests build a form, give it a grid with SetGrid, and
// then hand it values through UpdateDataSet or LoadTimestep. That a call changed nothing is shown
// in two ways: by comparing with a second form that went through the same earlier calls, and by
// comparing the cache key of the frame image, which differs once another image has been put in its
// place.
TMatrix3 ZeroMatrix() { return TMatrix3{}; }

void ExpectSameState(const TQuorvelForm& a, const TQuorvelForm& b) {
    EXPECT_EQ(a.Model().GridSet(), b.Model().GridSet());
    EXPECT_EQ(a.Model().View().FMinX, b.Model().View().FMinX);
    EXPECT_EQ(a.Model().View().FMaxX, b.Model().View().FMaxX);
    EXPECT_EQ(a.Model().View().FMinY, b.Model().View().FMinY);
    EXPECT_EQ(a.Model().View().FMaxY, b.Model().View().FMaxY);
    EXPECT_EQ(a.Model().View().FGridToUnit, b.Model().View().FGridToUnit);
    EXPECT_EQ(a.Model().View().FView, b.Model().View().FView);
    EXPECT_EQ(a.Model().View().FUnitToScreen, b.Model().View().FUnitToScreen);
    EXPECT_EQ(a.Model().View().FSuperSample, b.Model().View().FSuperSample);
    EXPECT_EQ(a.Model().Grid().DimX, b.Model().Grid().DimX);
    EXPECT_EQ(a.Model().Grid().Points, b.Model().Grid().Points);
}

}  // namespace

TEST(VisFormState, CreationSetsTheDefaults) {
    TQuorvelForm form;
    EXPECT_EQ(form.windowTitle(), "QuorvelForm");
    EXPECT_EQ(form.Drag().StartX, -1);
    EXPECT_EQ(form.Drag().StartY, 0);
    EXPECT_FALSE(form.Model().GridSet());
    EXPECT_EQ(form.Model().Settings().LowColor, 0x00FF00u);
    EXPECT_EQ(form.Model().Settings().MediumColor, 0x00FFFFu);
    EXPECT_EQ(form.Model().Settings().HighColor, 0x0000FFu);
    EXPECT_EQ(form.Model().Settings().ArrowColor, 0u);
    EXPECT_EQ(form.Model().Settings().StreamlineColor, 0u);
    EXPECT_EQ(form.Model().Settings().ArrowAreaSize, 20.0f);
    EXPECT_EQ(form.Model().Settings().Dt, 0.1f);
    EXPECT_EQ(form.Model().Settings().DSep, 0.8f);
    EXPECT_EQ(form.Model().Settings().DTest, 0.5f);
    EXPECT_EQ(form.Model().Settings().GlyphSize, 0.3f);
    EXPECT_EQ(form.Model().View().FSuperSample, MatIdentity());
    EXPECT_EQ(form.Model().View().FGridToUnit, ZeroMatrix());
    EXPECT_EQ(form.Model().View().FView, ZeroMatrix());
    EXPECT_EQ(form.Model().View().FUnitToScreen, ZeroMatrix());
    EXPECT_EQ(form.Model().Ranges().FMaxMagnitude, 0.0f);
    EXPECT_EQ(form.Model().FileList(), nullptr);
    EXPECT_TRUE(form.Model().Data().Empty());
}

TEST(VisFormState, BeforeSetGridShowingAndResizingChangeNothing) {
    // Never touched after its construction, so it holds the defaults to compare with.
    TQuorvelForm reference;
    TQuorvelForm form;
    form.SetRenderSize(QSize(300, 200));
    form.FormShow();
    form.FormResize();
    // Two clicks, so that the form ends at its default factor even if each click switches
    // supersampling over.
    form.N2x2SSAntialiasing1Click();
    form.N2x2SSAntialiasing1Click();
    ExpectSameState(form, reference);
    // Nothing to draw yet: a white frame of the window's size.
    const QImage frame = form.ComposeFrame();
    // The size also shows that supersampling is off here, since the frame has one pixel for each
    // window pixel.
    EXPECT_EQ(frame.size(), QSize(300, 200));
    EXPECT_EQ(CountPixels(frame, [](TRgb c) { return !(c == kWhite); }), 0);
}

struct TBadGridRow {
    const char* Name;
    TGridData Grid;
    const char* Message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Without it a failure would print the row as raw bytes.
inline void PrintTo(const TBadGridRow& row, std::ostream* out) { *out << row.Name; }

class VisFormBadGrid : public ::testing::TestWithParam<TBadGridRow> {};

TEST_P(VisFormBadGrid, IsRefusedAndTheWindowKeepsItsState) {
    const TGridData grid = RectilinearGrid(4, 3, 0.0f, 1.0f, 0.0f, 1.0f);
    auto form = MakeForm();
    form->SetGrid(grid);
    form->ZoomToRect(10, 10, 200, 150);
    auto reference = MakeForm();
    reference->SetGrid(grid);
    reference->ZoomToRect(10, 10, 200, 150);
    const qint64 frameKey = form->Frame().cacheKey();

    try {
        form->SetGrid(GetParam().Grid);
        FAIL() << "the grid was accepted";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(), GetParam().Message);
    }
    ExpectSameState(*form, *reference);
    EXPECT_EQ(form->Frame().cacheKey(), frameKey);
    // And the window keeps working.
    form->FormKeyUp(Qt::Key_Left, Qt::NoModifier);
    EXPECT_NE(form->Model().View().FView, reference->Model().View().FView);
}

// A zero as sixth argument gives all points the same y. When x has no extent either, the message
// is still the one about y, because a grid without extent in x alone is accepted. In the last row
// the infinite value is in the fourth point; i runs fastest, so index 3 = 1 + 2 * 1 is reported as
// i = 1, j = 1.
INSTANTIATE_TEST_SUITE_P(
    Grids, VisFormBadGrid,
    ::testing::Values(
        TBadGridRow{"NoPoints", PointGrid(0, 0, {}), "The grid has no points."},
        TBadGridRow{"FlatInY", RectilinearGrid(3, 2, 0.0f, 1.0f, 5.0f, 0.0f),
                    "The grid has no extent in y: all its points have the same y."},
        TBadGridRow{"AllPointsCoincide", RectilinearGrid(2, 2, 1.0f, 0.0f, 1.0f, 0.0f),
                    "The grid has no extent in y: all its points have the same y."},
        // One infinite coordinate: refused once, not an error on every mouse move.
        TBadGridRow{"InfiniteCoordinate",
                    PointGrid(2, 2,
                              {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0),
                               Vector3(std::numeric_limits<float>::infinity(), 1, 0)}),
                    "The grid has a coordinate that is not a finite number: point i = 1, j = 1 "
                    "is (inf, 1.000000). The grid file may hold its values in the other byte "
                    "order or with x and y exchanged: open it with Reverse Bytes or "
                    "Hurricane-Hack (--reverse-bytes, --swap-xy)."}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(VisFormState, AGridWithoutExtentInXIsShownAsALine) {
    auto form = MakeForm();
    form->SetGrid(RectilinearGrid(1, 3, 2.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(form->GridAspect(), 0.0f);
    EXPECT_EQ(form->Model().View().FUnitToScreen, MatScale(Vector2(518.0f, 518.0f)));
}

TEST(VisFormState, AnArrayOfTheWrongSizeIsSkipped) {
    auto form = MakeForm();
    const TGridData grid = RectilinearGrid(3, 3, 0.0f, 1.0f, 0.0f, 1.0f);
    form->SetGrid(grid);
    const TDataSet data = UniformData(grid, {1, 1, 0, 2});
    form->UpdateDataSet(data);
    const qint64 frameKey = form->Frame().cacheKey();
    const TDataSet other = UniformData(RectilinearGrid(4, 3, 0.0f, 1.0f, 0.0f, 1.0f), {5, 5, 0, 9});
    EXPECT_FALSE(form->Model().FitsGrid(other));
    form->UpdateDataSet(other);
    EXPECT_TRUE(form->Model().Data().SameArray(data));
    EXPECT_EQ(form->Model().Ranges().FMaxValue[3], 2.0f);
    EXPECT_EQ(form->Frame().cacheKey(), frameKey);
}

TEST(VisFormState, UpdateDataSetSharesTheArrayAndRedraws) {
    auto form = MakeForm();
    const TGridData grid = RectilinearGrid(3, 3, 0.0f, 1.0f, 0.0f, 1.0f);
    form->SetGrid(grid);
    const qint64 frameKey = form->Frame().cacheKey();
    const TDataSet data = UniformData(grid, {1, 1, 0, 2});
    form->UpdateDataSet(data);
    EXPECT_TRUE(form->Model().Data().SameArray(data));
    EXPECT_NE(form->Frame().cacheKey(), frameKey);
}

TEST(VisFormState, LoadTimestepReadsTheNamedFile) {
    TScratchFolder folder;
    TFieldOptions options;
    options.DimX = 8;
    options.DimY = 6;
    options.Timesteps = 3;
    const std::string gridFile = WriteDataSet(options, folder.File("flow"));
    const TGridData grid = LoadGrid(gridFile, false, false);
    std::vector<std::string> files;
    for (int step = 0; step < options.Timesteps; ++step) {
        char name[32];
        std::snprintf(name, sizeof name, "flow%04d.dat", step);
        files.push_back(folder.File(name));
    }
    auto form = MakeForm();
    form->SetGrid(grid);

    form->LoadTimestep(0, false, false);  // no list yet
    EXPECT_TRUE(form->Model().Data().Empty());

    form->SetFileList(&files);
    form->LoadTimestep(3, false, false);  // one past the last name
    EXPECT_TRUE(form->Model().Data().Empty());
    form->LoadTimestep(-1, false, false);
    EXPECT_TRUE(form->Model().Data().Empty());

    form->LoadTimestep(2, false, false);
    const TDataSet expected = LoadDataSet(files[2], grid, false, false);
    ASSERT_EQ(form->Model().Data().Length(), expected.Length());
    for (std::size_t n = 0; n < expected.Length(); ++n) ASSERT_EQ(form->Model().Data()[n], expected[n]);
    EXPECT_GT(form->Model().Ranges().FMaxMagnitude, 0.0f);
}

TEST(VisFormState, AFailedLoadKeepsTheTimestep) {
    TScratchFolder folder;
    TFieldOptions options;
    options.DimX = 5;
    options.DimY = 4;
    options.Timesteps = 1;
    const std::string gridFile = WriteDataSet(options, folder.File("flow"));
    std::vector<std::string> files{folder.File("flow0000.dat"), folder.File("short.dat")};
    WriteFile(files[1], "too short");
    auto form = MakeForm();
    form->SetGrid(LoadGrid(gridFile, false, false));
    form->SetFileList(&files);
    form->LoadTimestep(0, false, false);
    const TDataSet before = form->Model().Data();
    const float maxValue = form->Model().Ranges().FMaxValue[3];
    const qint64 frameKey = form->Frame().cacheKey();
    EXPECT_THROW(form->LoadTimestep(1, false, false), EQuorvelError);
    EXPECT_TRUE(form->Model().Data().SameArray(before));
    EXPECT_EQ(form->Model().Ranges().FMaxValue[3], maxValue);
    EXPECT_EQ(form->Frame().cacheKey(), frameKey);
}

TEST(VisFormState, FitToPageShowsTheWholeGridCentredWithAMargin) {
    auto form = MakeForm();
    // Twice as wide as high: it fills the client area's width, less the margins.
    form->SetGrid(RectilinearGrid(3, 3, 0.0f, 2.0f, 0.0f, 1.0f));
    form->FormKeyPress('+');
    form->FormKeyUp(Qt::Key_Down, Qt::NoModifier);
    form->FitToWindow1Click();
    const TVector3 low = MatTransform(form->Model().GridToFrame(), Vector3(0.0f, 0.0f, 1.0f));
    const TVector3 high = MatTransform(form->Model().GridToFrame(), Vector3(4.0f, 2.0f, 1.0f));
    // Headless, the window shows all of W x H.
    const double width = 614, height = 518;
    EXPECT_NEAR(low.x, TViewState::kFitMargin * width, 0.01);
    EXPECT_NEAR(high.x, (1 - TViewState::kFitMargin) * width, 0.01);
    EXPECT_NEAR((low.y + high.y) / 2, height / 2, 0.01);
}

TEST(VisFormState, ChildWindowHasItsSizeCaptionAndDiesOnClose) {
    QMdiArea area;
    area.resize(1000, 800);
    // A QPointer turns null when its object is destroyed, which the last line relies on.
    QPointer<TQuorvelForm> form = TQuorvelForm::CreateChild(&area);
    ASSERT_FALSE(form.isNull());
    // The area wraps the form in a sub-window, which becomes the form's parent and carries the
    // size, the caption and the close behaviour.
    auto* window = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(614, 518));
    EXPECT_EQ(form->OuterSize(), QSize(614, 518));
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window->windowTitle(), "QuorvelForm");
    area.show();
    window->show();
    form->SetGrid(RectilinearGrid(3, 2, 0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(form->Frame().size(), QSize(614, 518));
    EXPECT_EQ(form->MergedMenuActions().size(), 2);
    // The readout caption is the sub-window's caption.
    form->FormMouseMove(Qt::NoModifier, 50, 50);
    EXPECT_TRUE(window->windowTitle().startsWith("GridPos: ")) << window->windowTitle().toStdString();
    window->close();
    // Closing only posts the deletion, and no event loop runs here, so the event has to be
    // delivered by hand before the form is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST(VisFormState, TheTransformsAreThoseOfTheViewState) {
    const TGridData grid = RectilinearGrid(5, 3, -2.0f, 0.5f, 1.0f, 0.25f);
    auto form = MakeForm(QSize(300, 200));
    form->SetGrid(grid);
    form->FormKeyPress('+');
    TViewState view;
    view.PlaceGrid(grid);
    view.Fit(300, 200, 1);
    view.ZoomToRect(view.KeyZoomRect(true));
    EXPECT_EQ(form->Model().View().FView, view.FView);
    EXPECT_EQ(form->Model().View().FView, view.FView);
    EXPECT_EQ(form->Model().View().FUnitToScreen, view.FUnitToScreen);
    EXPECT_EQ(form->Model().GridToFrame(), view.GridToFrame());
    // A frame request carries a copy: later changes of the window leave it alone.
    const TFrameRequest request = form->FrameRequest();
    form->FormKeyUp(Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(request.View.FView, view.FView);
    EXPECT_NE(form->Model().View().FView, view.FView);
}
