// Frames composed on a worker thread: a Redraw waits with the GUI running,
// a long drawing can be cancelled and leaves the earlier picture, a newer
// redraw supersedes the one under way, and a window closed while it draws
// goes away cleanly.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTimer>

#include <functional>
#include <memory>

#include "tests/ui/visform_fixture.h"
#include "tools/fields.h"
#include "ui/drawingpanel.h"
#include "ui/visform.h"

using namespace visform_test;

namespace {

// A double gyre over [0, 2] x [0, 1]: with streamlines this close and steps
// this short a placement takes millions of samples, seconds of work.
constexpr float kFineDSep = 0.0006f;
constexpr float kFineDt = 0.0003f;

TFieldData Gyre() {
    TFieldOptions options;
    options.Kind = TFieldKind::DoubleGyre;
    options.DimX = 256;
    options.DimY = 128;
    options.Timesteps = 1;
    return LoadField(options, 0);
}

// A window showing the gyre's grid points, the quick frame it starts with.
std::unique_ptr<TQuorvelForm> GyreForm(const TFieldData& field) {
    auto form = MakeForm();
    form->SetGrid(field.Grid);
    form->UpdateDataSet(field.Data);
    return form;
}

// Switches to Runge-Kutta streamlines at the fine spacing without redrawing.
void ChooseSlowStreamlines(TQuorvelForm& form) {
    form.Model().SelectMode(TDisplayMode::RungeKutta);
    form.Model().SetDSep(kFineDSep);
    form.Model().SetDt(kFineDt);
}

// Runs action from the event loop that the window's wait for a frame runs,
// as soon as the streamline placement of that frame is under way.
void WhilePlacing(TQuorvelForm& form, std::function<void()> action) {
    auto* poll = new QTimer(&form);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, &form, [&form, poll, action = std::move(action)] {
        const std::shared_ptr<TPlacementControl> control = form.DrawingControl();
        ASSERT_TRUE(control) << "the frame was not awaited";
        if (control->SamplesPlaced() == 0) return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

void PressEscape(QWidget& widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
}

TEST(VisFormDrawing, RedrawReturnsWithTheNewFrameShown) {
    const TFieldData field = Gyre();
    auto form = GyreForm(field);
    form->Model().SelectMode(TDisplayMode::RungeKutta);
    int shown = 0;
    QObject::connect(form.get(), &TQuorvelForm::FrameShown, [&] { ++shown; });
    form->Redraw();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(form->Drawing());
    EXPECT_EQ(form->DrawingNotice(), QString());
    EXPECT_EQ(form->Frame(), form->ComposeFrame());
}

// With Coherent Animation, a steady flow shows the same streamlines at
// every timestep; without it every timestep draws a seed of its own.
TEST(VisFormDrawing, CoherentAnimationKeepsTheStreamlinesOfASteadyFlow) {
    const TFieldData field = Gyre();
    auto form = GyreForm(field);
    form->RungeKuttaIntegration1Click();
    const QImage first = form->Frame();
    form->UpdateDataSet(field.Data, 1);
    EXPECT_NE(form->Frame(), first);
    form->UpdateDataSet(field.Data, 0);
    ASSERT_EQ(form->Frame(), first);
    form->CoherentAnimation1Click();
    for (int timestep = 1; timestep < 4; ++timestep) {
        form->UpdateDataSet(field.Data, timestep);
        EXPECT_EQ(form->Frame(), first) << "timestep " << timestep;
    }
}

// How a long drawing is stopped.
struct TCancelRow {
    const char* Name;
    std::function<void(TQuorvelForm&)> Cancel;
};

class VisFormCancel : public ::testing::TestWithParam<TCancelRow> {};

TEST_P(VisFormCancel, LeavesTheEarlierPictureAndSaysSo) {
    const TFieldData field = Gyre();
    auto form = GyreForm(field);
    const QImage earlier = form->Frame();
    ChooseSlowStreamlines(*form);
    int shown = 0;
    QObject::connect(form.get(), &TQuorvelForm::FrameShown, [&] { ++shown; });
    WhilePlacing(*form, [&] { GetParam().Cancel(*form); });
    form->Redraw();
    EXPECT_FALSE(form->Drawing());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(form->Frame(), earlier);
    EXPECT_EQ(form->ShownFrame(), earlier.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(form->DrawingNotice(), QStringLiteral("Drawing cancelled"));

    // The next frame takes the notice away.
    form->Model().SelectMode(TDisplayMode::DataGrid);
    form->Redraw();
    EXPECT_EQ(form->DrawingNotice(), QString());
    EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, VisFormCancel,
    ::testing::Values(
        TCancelRow{"PlacementControl", [](TQuorvelForm& form) { form.DrawingControl()->Cancel(); }},
        TCancelRow{"EscapeKey", [](TQuorvelForm& form) { PressEscape(form); }},
        TCancelRow{"CancelButton",
                   [](TQuorvelForm& form) {
                       form.findChild<TDrawingPanel*>()->CancelButton()->click();
                   }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(VisFormDrawing, LongDrawingShowsItsProgress) {
    const TFieldData field = Gyre();
    auto form = GyreForm(field);
    ChooseSlowStreamlines(*form);
    QString notice;
    // The strip appears a moment into the placement; then it counts samples.
    auto* poll = new QTimer(form.get());
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, form.get(), [&] {
        if (!form->DrawingNotice().contains(QStringLiteral(" samples"))) return;
        poll->stop();
        notice = form->DrawingNotice();
        form->CancelDrawing();
    });
    poll->start();
    form->Redraw();
    // Counts with the user's digit grouping.
    const QRegularExpression progress(
        QStringLiteral("^Drawing: [0-9,.\\s]+ of about [0-9,.\\s]+ samples$"));
    EXPECT_TRUE(progress.match(notice).hasMatch()) << notice.toStdString();
}

// What replaces the frame under way.
struct TSupersedeRow {
    const char* Name;
    std::function<void(TQuorvelForm&, const TFieldData&)> Change;
};

class VisFormSupersede : public ::testing::TestWithParam<TSupersedeRow> {};

TEST_P(VisFormSupersede, OnlyTheNewestFrameReachesTheScreen) {
    const TFieldData field = Gyre();
    auto form = GyreForm(field);
    ChooseSlowStreamlines(*form);
    int shown = 0;
    QObject::connect(form.get(), &TQuorvelForm::FrameShown, [&] { ++shown; });
    std::shared_ptr<TPlacementControl> stale;
    WhilePlacing(*form, [&] {
        stale = form->DrawingControl();
        form->Model().SelectMode(TDisplayMode::DataGrid);  // a quick frame: the test does not wait long
        GetParam().Change(*form, field);
    });
    form->Redraw();
    // The stale placement was stopped, not finished and thrown away.
    ASSERT_TRUE(stale);
    EXPECT_TRUE(stale->IsCancelled());
    EXPECT_LT(stale->SamplesPlaced(), stale->EstimatedSamples());
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(form->Drawing());
    EXPECT_EQ(form->DrawingNotice(), QString());
    EXPECT_EQ(form->Frame(), form->ComposeFrame());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, VisFormSupersede,
    ::testing::Values(
        TSupersedeRow{"NewTimestep",
                      [](TQuorvelForm& form, const TFieldData& field) {
                          form.UpdateDataSet(field.Data);
                      }},
        TSupersedeRow{"Zoom",
                      [](TQuorvelForm& form, const TFieldData&) {
                          form.ZoomToRect(100, 100, 300, 250);
                      }},
        TSupersedeRow{"Pan",
                      [](TQuorvelForm& form, const TFieldData&) {
                          form.FormKeyUp(Qt::Key_Left, Qt::NoModifier);
                      }},
        TSupersedeRow{"Resize",
                      [](TQuorvelForm& form, const TFieldData&) {
                          form.SetRenderSize(QSize(400, 300));
                      }},
        // The window system's resize does not wait itself: the wait under way shows its frame.
        TSupersedeRow{"ResizeEvent",
                      [](TQuorvelForm& form, const TFieldData&) {
                          QResizeEvent resize(QSize(500, 400), form.size());
                          QCoreApplication::sendEvent(&form, &resize);
                          EXPECT_TRUE(form.Drawing());
                      }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(VisFormDrawing, ClosingTheWindowWhileItDrawsStopsAndDestroysIt) {
    const TFieldData field = Gyre();
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    TQuorvelForm* form = TQuorvelForm::CreateChild(&area);
    QPointer<QMdiSubWindow> window = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    window->show();
    form->SetGrid(field.Grid);
    form->UpdateDataSet(field.Data);
    ChooseSlowStreamlines(*form);
    WhilePlacing(*form, [&] { window->close(); });
    form->Redraw();
    // The window outlived the wait; it goes once the events are handled.
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(form->Drawing());
    for (int round = 0; round < 10 && !window.isNull(); ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(window.isNull());
}

TEST(VisFormDrawing, DestroyingTheWindowRightAfterACancelWaitsForItsWorker) {
    const TFieldData field = Gyre();
    auto form = GyreForm(field);
    ChooseSlowStreamlines(*form);
    WhilePlacing(*form, [&] { form->CancelDrawing(); });
    form->Redraw();
    // The cancelled worker may still be winding down; the window must not
    // leave it reading freed memory or calling into a dead window.
    form.reset();
    QCoreApplication::processEvents();
}

}  // namespace
