// Navigation: zoom to a rectangle, keys and wheel, pan, the rubber band,
// arrow keys, the cursor readout, the legend and the Ctrl-click.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>
#include <string>

#include "tests/ui/visform_fixture.h"
#include "ui/visform.h"

using namespace visform_test;

namespace {

// A 4 x 4 grid over [0, 3]^2 with a varied field, so frames have colours.
TGridData NavigationGrid() { return RectilinearGrid(4, 4, 0.0f, 1.0f, 0.0f, 1.0f); }

// Builds the form most navigation tests start from. The grid is set before the data because the
// records are made for that grid, and the arrow mode comes last so that the enabled background is
// really drawn; the data grid mode shows none.
std::unique_ptr<TQuorvelForm> NavigationForm(QSize outer = kWindow) {
    auto form = MakeForm(outer);
    const TGridData grid = NavigationGrid();
    form->SetGrid(grid);
    // Both velocity components stay above zero at each grid point, from (1, 0.5) at (0, 0) to (4,
    // 3.5) at (3, 3), so no cell falls back to the grey of a missing velocity. The fourth value
    // runs from -3 to 3 and gives neighbouring cells different colours, which makes moved pixels
    // detectable.
    form->UpdateDataSet(MakeData(grid, [](int32_t i, int32_t j) {
        return std::vector<float>{1.0f + i, 0.5f + j, 0.0f, static_cast<float>(i - j)};
    }));
    form->Enable1Click();
    form->ArrowPlot1Click();
    return form;
}

// Compares element by element with an absolute tolerance, for views reached through several float
// products. Tests that expect the very same arithmetic use exact equality instead.
void ExpectMatrixNear(const TMatrix3& actual, const TMatrix3& expected, float tolerance) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "m[" << r << "][" << c << "]";
}

// Shown is what the window displays, including a rubber band or a picture being dragged; Kept is
// the composed frame beneath it. Both are brought to one format because QImage equality also
// compares the format, so equal pixels in different formats would count as different.
QImage Shown(const TQuorvelForm& form) { return form.ShownFrame().convertToFormat(QImage::Format_RGB32); }
QImage Kept(const TQuorvelForm& form) { return form.Frame().convertToFormat(QImage::Format_RGB32); }

// Sets the default locale for the length of a scope. QLocale's default is shared by the whole
// process, so the destructor has to reset it or later number formatting would depend on test
// order. It resets to the C locale, not to the locale found at construction, so nested guards do
// not restore the outer one.
class TCLocale {
public:
    explicit TCLocale(const QLocale& locale = QLocale::c()) { QLocale::setDefault(locale); }
    ~TCLocale() { QLocale::setDefault(QLocale::c()); }
};

}  // namespace

TEST(VisFormNavigation, AnEmptyRectangleChangesNothing) {
    auto form = NavigationForm();
    const TMatrix3 view = form->Model().View().FView;
    const qint64 frameKey = form->Frame().cacheKey();
    form->ZoomToRect(10, 10, 10, 300);
    form->ZoomToRect(10, 10, 300, 10);
    EXPECT_EQ(form->Model().View().FView, view);
    EXPECT_EQ(form->Frame().cacheKey(), frameKey);
}

// One zoom gesture and the window rectangle it must be equivalent to.
struct TZoomGestureRow {
    const char* Name;
    std::function<void(TQuorvelForm&)> Gesture;
    // Built from two corner points, so right() and bottom() return exactly the numbers written in
    // the row. The constructor taking a width and height would give corners one less than left
    // plus width.
    QRect Expected;  // left, top, right, bottom as ZoomToRect takes them
};

// GoogleTest finds this by argument lookup and prints the row's name in failure messages instead
// of its raw bytes.
inline void PrintTo(const TZoomGestureRow& row, std::ostream* out) { *out << row.Name; }

class VisFormZoomGesture : public ::testing::TestWithParam<TZoomGestureRow> {};

TEST_P(VisFormZoomGesture, AsksForTheCentredRectangle) {
    auto form = NavigationForm();
    auto reference = NavigationForm();
    GetParam().Gesture(*form);
    const QRect& r = GetParam().Expected;
    reference->ZoomToRect(r.left(), r.top(), r.right(), r.bottom());
    EXPECT_EQ(form->Model().View().FView, reference->Model().View().FView);
    EXPECT_NE(form->Model().View().FView, MatIdentity());
}

// The rectangles are centred in the 614 x 518 window. "+" takes 0.8 of each side: 491 x 414, with
// left (614 - 491) / 2 = 61 and top 52. "-" takes 1.2: 737 x 622 from (-61, -52), which reaches
// past the window and so zooms out.
INSTANTIATE_TEST_SUITE_P(
    Gestures, VisFormZoomGesture,
    ::testing::Values(
        TZoomGestureRow{"Plus", [](TQuorvelForm& f) { f.FormKeyPress('+'); },
                        QRect(QPoint(61, 52), QPoint(552, 466))},
        TZoomGestureRow{"Minus", [](TQuorvelForm& f) { f.FormKeyPress('-'); },
                        QRect(QPoint(-61, -52), QPoint(676, 570))},
        TZoomGestureRow{"WheelAway",
                        [](TQuorvelForm& f) { f.FormMouseWheel(Qt::NoModifier, 120, QPoint(5, 5)); },
                        QRect(QPoint(-61, -52), QPoint(676, 570))},
        TZoomGestureRow{"WheelTowards",
                        [](TQuorvelForm& f) {
                            // The pointer is far from the middle, yet the expected rectangle is
                            // still centred: the wheel does not zoom about the pointer. One step
                            // towards the user divides by 1.2: 614 / 1.2 rounds to 512 and 518 /
                            // 1.2 to 432, giving (51, 43) to (563, 475).
                            f.FormMouseWheel(Qt::NoModifier, -120, QPoint(600, 500));
                        },
                        QRect(QPoint(51, 43), QPoint(563, 475))},
        TZoomGestureRow{"PlusKeyEvent",
                        [](TQuorvelForm& f) {
                            // The event carries the text "+" besides the key code, as a real key
                            // press does. sendEvent delivers synchronously, so an event on the
                            // stack is enough and the view is already changed on return.
                            QKeyEvent press(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
                            QCoreApplication::sendEvent(&f, &press);
                        },
                        QRect(QPoint(61, 52), QPoint(552, 466))},
        TZoomGestureRow{"WheelEvent",
                        [](TQuorvelForm& f) {
                            // The empty point is the pixel delta and (0, 120) the angle delta, one
                            // notch of a common wheel. The result must equal the direct handler
                            // call in the row WheelAway.
                            QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(),
                                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                              Qt::NoScrollPhase, false);
                            QCoreApplication::sendEvent(&f, &wheel);
                        },
                        QRect(QPoint(-61, -52), QPoint(676, 570))}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(VisFormNavigation, OtherCharactersDoNothing) {
    auto form = NavigationForm();
    const TMatrix3 view = form->Model().View().FView;
    form->FormKeyPress('x');
    form->FormKeyUp(Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(form->Model().View().FView, view);
}

TEST(VisFormNavigation, AClickWithoutMovingChangesNothing) {
    auto form = NavigationForm();
    const TMatrix3 view = form->Model().View().FView;
    const qint64 frameKey = form->Frame().cacheKey();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        form->FormMouseDown(button, Qt::NoModifier, 100, 100);
        EXPECT_EQ(form->Drag().StartX, 100);
        EXPECT_EQ(form->Drag().Button, button);
        form->FormMouseUp(button, Qt::NoModifier, 100, 100);
        EXPECT_EQ(form->Drag().StartX, -1);
    }
    EXPECT_EQ(form->Model().View().FView, view);
    EXPECT_EQ(form->Frame().cacheKey(), frameKey);
    EXPECT_EQ(Shown(*form), Kept(*form));
    // The drag has ended: a move shows the readout again.
    form->FormMouseMove(Qt::NoModifier, 100, 100);
    EXPECT_TRUE(form->windowTitle().startsWith("GridPos: "));
}

TEST(VisFormNavigation, ALeftDragOfOnePixelZooms) {
    auto form = NavigationForm();
    const TMatrix3 view = form->Model().View().FView;
    form->FormMouseDown(Qt::LeftButton, Qt::NoModifier, 0, 0);
    form->FormMouseMove(Qt::NoModifier, 1, 1);
    form->FormMouseUp(Qt::LeftButton, Qt::NoModifier, 1, 1);
    EXPECT_NE(form->Model().View().FView, view);
    auto reference = NavigationForm();
    reference->ZoomToRect(0, 0, 1, 1);
    EXPECT_EQ(form->Model().View().FView, reference->Model().View().FView);
}

TEST(VisFormNavigation, LeftDragZoomsToTheLastMovePosition) {
    auto form = NavigationForm();
    form->FormMouseDown(Qt::LeftButton, Qt::NoModifier, 300, 200);
    form->FormMouseMove(Qt::NoModifier, 120, 90);
    // The release position itself is not used.
    form->FormMouseUp(Qt::LeftButton, Qt::NoModifier, 500, 500);
    auto reference = NavigationForm();
    reference->ZoomToRect(120, 90, 300, 200);
    EXPECT_EQ(form->Model().View().FView, reference->Model().View().FView);
}

TEST(VisFormNavigation, RubberBandDrawnTwiceRestoresTheShownFrame) {
    auto form = NavigationForm();
    const QImage before = Shown(*form);
    form->FormMouseDown(Qt::LeftButton, Qt::NoModifier, 50, 60);
    form->FormMouseMove(Qt::NoModifier, 150, 120);
    EXPECT_NE(Shown(*form), before);
    // On the band's right edge: lime over white shows as lime.
    form->FormMouseMove(Qt::NoModifier, 200, 180);
    // The first band is gone, the second one is there.
    EXPECT_EQ(PixelAt(Shown(*form), 150, 90), PixelAt(before, 150, 90));
    EXPECT_NE(PixelAt(Shown(*form), 200, 150), PixelAt(before, 200, 150));
    EXPECT_NE(PixelAt(Shown(*form), 120, 60), PixelAt(before, 120, 60));
    // The band is drawn only over what is shown, never into the kept frame.
    EXPECT_EQ(Kept(*form), before);
    // Back to a rectangle without height: the release erases it and zooms nothing.
    form->FormMouseMove(Qt::NoModifier, 200, 60);
    const TMatrix3 view = form->Model().View().FView;
    form->FormMouseUp(Qt::LeftButton, Qt::NoModifier, 200, 60);
    EXPECT_EQ(form->Model().View().FView, view);
    EXPECT_EQ(Shown(*form), before);
}

TEST(VisFormNavigation, RightDragMovesThePixelsThenPansByTheWholeDisplacement) {
    auto form = NavigationForm();
    const QImage before = Shown(*form);
    const TMatrix3 view = form->Model().View().FView;
    form->FormMouseDown(Qt::RightButton, Qt::NoModifier, 100, 100);
    EXPECT_EQ(form->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form->cursor().hotSpot(), QPoint(15, 15));
    form->FormMouseMove(Qt::NoModifier, 120, 110);
    form->FormMouseMove(Qt::NoModifier, 150, 130);
    // The shown pixels moved with the pointer.
    const QImage moving = Shown(*form);
    for (QPoint p : {QPoint(0, 0), QPoint(200, 100), QPoint(400, 300)})
        EXPECT_EQ(PixelAt(moving, p.x() + 50, p.y() + 30), PixelAt(before, p.x(), p.y()));
    EXPECT_EQ(form->Model().View().FView, view);
    form->FormMouseUp(Qt::RightButton, Qt::NoModifier, 150, 130);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
    // A view unit spans 518 pixels here: the picture moves by 50 and 30 window pixels.
    EXPECT_EQ(form->Model().View().FView, MatMultiply(MatTranslate(Vector2(50.0f / 518.0f, 30.0f / 518.0f)), view));
    EXPECT_EQ(Shown(*form), Kept(*form));
}

// What counts is the displacement at the end, not the path. The pointer returns to its start, so
// the net pan is zero and the kept frame must not be composed again, as its unchanged key shows.
TEST(VisFormNavigation, RightDragBackToTheStartShowsTheFrameAsItWas) {
    auto form = NavigationForm();
    const QImage before = Shown(*form);
    const qint64 frameKey = form->Frame().cacheKey();
    form->FormMouseDown(Qt::RightButton, Qt::NoModifier, 100, 100);
    form->FormMouseMove(Qt::NoModifier, 140, 100);
    form->FormMouseMove(Qt::NoModifier, 100, 100);
    form->FormMouseUp(Qt::RightButton, Qt::NoModifier, 100, 100);
    EXPECT_EQ(form->Frame().cacheKey(), frameKey);
    EXPECT_EQ(Shown(*form), before);
}

TEST(VisFormNavigation, APressOfAnotherButtonRestartsTheDrag) {
    auto form = NavigationForm();
    const QImage before = Shown(*form);
    const TMatrix3 view = form->Model().View().FView;
    form->FormMouseDown(Qt::LeftButton, Qt::NoModifier, 50, 50);
    form->FormMouseMove(Qt::NoModifier, 300, 200);
    form->FormMouseDown(Qt::MiddleButton, Qt::NoModifier, 10, 20);
    EXPECT_EQ(form->Drag().Button, Qt::MiddleButton);
    EXPECT_EQ(form->Drag().StartX, 10);
    EXPECT_EQ(form->Drag().StartY, 20);
    EXPECT_EQ(Shown(*form), before);  // the dropped band does not stay behind
    form->FormMouseMove(Qt::NoModifier, 200, 200);
    form->FormMouseUp(Qt::MiddleButton, Qt::NoModifier, 200, 200);
    EXPECT_EQ(form->Model().View().FView, view);
}

TEST(VisFormNavigation, MouseEventsReachTheHandlers) {
    auto form = NavigationForm();
    const TMatrix3 view = form->Model().View().FView;
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, at, button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &event);
    };
    send(QEvent::MouseButtonPress, QPointF(100, 100), Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, QPointF(110, 100), Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, QPointF(110, 100), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(form->Model().View().FView, MatMultiply(MatTranslate(Vector2(10.0f / 518.0f, 0.0f)), view));
}

TEST(VisFormNavigation, ArrowKeysPanAndUndoEachOther) {
    auto form = NavigationForm();
    form->FormKeyPress('+');
    const TMatrix3 view = form->Model().View().FView;
    form->FormKeyUp(Qt::Key_Left, Qt::NoModifier);
    // Left moves the picture to the right by 0.08 view units.
    EXPECT_NEAR(form->Model().View().FView.m[0][2], view.m[0][2] + 0.08f, 1e-6f);
    form->FormKeyUp(Qt::Key_Right, Qt::NoModifier);
    ExpectMatrixNear(form->Model().View().FView, view, 1e-6f);
    form->FormKeyUp(Qt::Key_Up, Qt::NoModifier);
    EXPECT_NEAR(form->Model().View().FView.m[1][2], view.m[1][2] + 0.08f, 1e-6f);
    form->FormKeyUp(Qt::Key_Down, Qt::NoModifier);
    ExpectMatrixNear(form->Model().View().FView, view, 1e-6f);
}

TEST(VisFormNavigation, AHeldArrowKeyActsOnceOnRelease) {
    auto form = NavigationForm();
    const TMatrix3 view = form->Model().View().FView;
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(form.get(), &repeated);
    EXPECT_EQ(form->Model().View().FView, view);
    QKeyEvent released(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &released);
    EXPECT_EQ(form->Model().View().FView, MatMultiply(MatTranslate(Vector2(0.08f, 0.0f)), view));
}

TEST(VisFormNavigation, ReadoutNumbersUseTheUsersDecimalSeparator) {
    TCLocale locale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatReadoutNumber(1.5f), "1,50");
}

// The title shows the base grid point of the cell under the pointer, without interpolation.
// Pointer positions outside the grid give zeros.
TEST(VisFormNavigation, ReadoutNamesTheBaseGridPointAndItsVelocity) {
    TCLocale locale;
    // Points x = 1.5, 2.5, 3.5 and y = -2, -1, 0: a 2 x 2 box, 259 pixels a cell.
    auto form = MakeForm();
    const TGridData grid = RectilinearGrid(3, 3, 1.5f, 1.0f, -2.0f, 1.0f);
    form->SetGrid(grid);
    // Grid point (0, 0) alone has its own record, so a readout that took any other corner of the
    // first cell would show 7.00.
    form->UpdateDataSet(MakeData(grid, [](int32_t i, int32_t j) {
        return i == 0 && j == 0 ? std::vector<float>{0.25f, 3.0f, 0, 0}
                                : std::vector<float>{7.0f, 7.0f, 0, 0};
    }));
    form->FormMouseMove(Qt::NoModifier, 100, 100);
    EXPECT_EQ(form->windowTitle(), "GridPos: 1.50 : -2.00 / Vector: 0.25 : 3.00");
    form->FormMouseMove(Qt::NoModifier, 600, 100);  // beyond the last grid line
    EXPECT_EQ(form->windowTitle(), "GridPos: 0.00 : 0.00 / Vector: 0.00 : 0.00");
    // 300 / 259 is about 1.16, so column and row are both 1: x = 1.5 + 1 and y = -2 + 1.
    form->FormMouseMove(Qt::NoModifier, 300, 300);
    EXPECT_EQ(form->windowTitle(), "GridPos: 2.50 : -1.00 / Vector: 7.00 : 7.00");
    // Outside W x H the nearest map entry stands in.
    form->FormMouseMove(Qt::NoModifier, 100, 5000);
    EXPECT_EQ(form->windowTitle(), "GridPos: 1.50 : -1.00 / Vector: 7.00 : 7.00");
    // The nearest column entry is that of pixel 0. That pixel lies on the first grid line, which
    // counts as outside the grid, so the readout is zero although row and height are valid.
    form->FormMouseMove(Qt::NoModifier, -40, 100);
    EXPECT_EQ(form->windowTitle(), "GridPos: 0.00 : 0.00 / Vector: 0.00 : 0.00");
}

// The middle button is used because its drag draws and moves nothing, which leaves the missing
// readout as the one thing tested. The title keeps its initial text.
TEST(VisFormNavigation, NoReadoutWhileDragging) {
    auto form = NavigationForm();
    form->FormMouseDown(Qt::MiddleButton, Qt::NoModifier, 10, 10);
    form->FormMouseMove(Qt::NoModifier, 100, 100);
    EXPECT_EQ(form->windowTitle(), "QuorvelForm");
}

TEST(VisFormNavigation, LegendOpensOverTheLabelAndClosesOnTheNextMove) {
    auto form = NavigationForm();
    EXPECT_TRUE(Part<QGroupBox>(*form, "GroupBox1")->isHidden());
    EXPECT_EQ(Part<QLabel>(*form, "Label1")->text(), "Legend");
    EXPECT_EQ(Part<QLabel>(*form, "Label1")->geometry(), QRect(0, 0, 81, 13));
    // 113 x 89, wider only where the platform's face needs more room for a caption.
    EXPECT_EQ(Part<QGroupBox>(*form, "GroupBox1")->pos(), QPoint(0, 0));
    EXPECT_EQ(Part<QGroupBox>(*form, "GroupBox1")->height(), 89);
    EXPECT_GE(Part<QGroupBox>(*form, "GroupBox1")->width(), 113);
    EXPECT_EQ(Part<QLabel>(*form, "Label2")->text(), "High Pressure");
    EXPECT_EQ(Part<QLabel>(*form, "Label3")->text(), "Zero Pressure");
    EXPECT_EQ(Part<QLabel>(*form, "Label4")->text(), "Low Pressure");
    for (QLabel* caption : {Part<QLabel>(*form, "Label2"), Part<QLabel>(*form, "Label3"), Part<QLabel>(*form, "Label4")}) {
        EXPECT_GE(caption->width(), caption->sizeHint().width()) << caption->text().toStdString();
        EXPECT_LE(caption->geometry().right(), Part<QGroupBox>(*form, "GroupBox1")->width());
    }
    QMouseEvent overLabel(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Part<QLabel>(*form, "Label1"), &overLabel);
    EXPECT_FALSE(Part<QGroupBox>(*form, "GroupBox1")->isHidden());
    form->FormMouseMove(Qt::NoModifier, 300, 300);
    EXPECT_TRUE(Part<QGroupBox>(*form, "GroupBox1")->isHidden());
}

TEST(VisFormNavigation, APressOnTheOpenLegendStartsARubberBand) {
    auto form = NavigationForm();
    form->Label1MouseMove();
    ASSERT_FALSE(Part<QGroupBox>(*form, "GroupBox1")->isHidden());
    // On the caption "Zero Pressure": the press reaches the legend's box.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Part<QLabel>(*form, "Label3"), &press);
    const QPoint at = Part<QLabel>(*form, "Label3")->mapTo(form.get(), QPoint(5, 5));
    EXPECT_TRUE(Part<QGroupBox>(*form, "GroupBox1")->isHidden());
    EXPECT_EQ(form->Drag().StartX, at.x());
    EXPECT_EQ(form->Drag().StartY, at.y());
    form->FormMouseMove(Qt::NoModifier, 300, 250);
    form->FormMouseUp(Qt::LeftButton, Qt::NoModifier, 300, 250);
    EXPECT_NE(form->Model().View().FView, MatIdentity());
}

TEST(VisFormNavigation, CtrlClickOutsideAStreamlineModeDoesNothing) {
    auto form = NavigationForm();
    for (QAction* mode : {Part(*form, "DataGrid1"), Part(*form, "ArrowPlot1")}) {
        mode->trigger();
        const qint64 frameKey = form->Frame().cacheKey();
        form->FormMouseDown(Qt::LeftButton, Qt::ControlModifier, 120, 140);
        EXPECT_EQ(form->Drag().StartX, -1);
        EXPECT_EQ(form->Model().ClickSeed().x, 0);
        EXPECT_EQ(form->Model().ClickSeed().y, 0);
        EXPECT_EQ(form->Frame().cacheKey(), frameKey);
    }
}

TEST(VisFormNavigation, CtrlClickInAStreamlineModeSeedsAndComposes) {
    auto form = NavigationForm();
    form->EulerIntegration1Click();
    const qint64 frameKey = form->Frame().cacheKey();
    form->FormMouseDown(Qt::RightButton, Qt::ControlModifier, 120, 140);
    EXPECT_EQ(form->Model().ClickSeed().x, 120);
    EXPECT_EQ(form->Model().ClickSeed().y, 140);
    EXPECT_EQ(form->Drag().StartX, -1);
    EXPECT_NE(form->Frame().cacheKey(), frameKey);
    EXPECT_EQ(form->Frame().size(), kWindow);
}

TEST(VisFormNavigation, ZoomingOutBeyondFloatRangeIsAnErrorThatKeepsTheView) {
    // Zooming in stops at float precision; zooming out shrinks the view's
    // scale toward zero until a transform can no longer be inverted.
    auto form = MakeForm();
    form->SetGrid(NavigationGrid());
    bool raised = false;
    for (int press = 0; press < 2000 && !raised; ++press) {
        const TMatrix3 view = form->Model().View().FView;
        try {
            form->FormKeyPress('-');
        } catch (const EQuorvelError&) {
            raised = true;
            EXPECT_EQ(form->Model().View().FView, view);
        }
    }
    EXPECT_TRUE(raised);
    for (const auto& row : form->Model().View().FView.m)
        for (float element : row) EXPECT_TRUE(std::isfinite(element));
    // The window keeps working.
    form->FitToWindow1Click();
    for (const auto& row : form->Model().View().FView.m)
        for (float element : row) EXPECT_TRUE(std::isfinite(element));
    EXPECT_LT(form->Model().View().FView.m[0][0], 1.0f);  // the whole grid, a little smaller than the outer fit
}

// Grids of either proportion: a square one fills the window's height, a grid
// twice as wide as high fills the window's width, 614 pixels a view unit.
class VisFormZoomFills : public ::testing::TestWithParam<float> {};

TEST_P(VisFormZoomFills, RightDragPanMovesThePictureWithThePointer) {
    auto form = MakeForm();
    form->SetGrid(RectilinearGrid(3, 3, 0.0f, GetParam(), 0.0f, 1.0f));
    const TVector3 corner = MatTransform(form->Model().GridToFrame(), Vector3(0, 0, 1));
    form->FormMouseDown(Qt::RightButton, Qt::NoModifier, 100, 100);
    form->FormMouseMove(Qt::NoModifier, 150, 130);
    form->FormMouseUp(Qt::RightButton, Qt::NoModifier, 150, 130);
    const TVector3 moved = MatTransform(form->Model().GridToFrame(), Vector3(0, 0, 1));
    EXPECT_NEAR(moved.x - corner.x, 50.0f, 0.01f);
    EXPECT_NEAR(moved.y - corner.y, 30.0f, 0.01f);
}

// Comparing the float parameter with == is exact here, as 1 and 2 are represented without
// rounding.
INSTANTIATE_TEST_SUITE_P(Grids, VisFormZoomFills, ::testing::Values(1.0f, 2.0f),
                         [](const auto& info) { return info.param == 1.0f ? "Square" : "TwiceAsWide"; });
