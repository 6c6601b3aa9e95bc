// A window's frame scheduler: a draw returns with its frame shown, a cancel
// leaves nothing shown and says so.

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include <vector>

#include "render/framerenderer.h"
#include "tools/fields.h"
#include "ui/drawingpanel.h"
#include "ui/framescheduler.h"
#include "view/visualisationmodel.h"

namespace {

// The request of a 160 x 100 window on a double gyre, in mode, with
// streamlines dSep apart.
TFrameRequest GyreRequest(TDisplayMode mode, float dSep) {
    TFieldOptions options;
    options.Kind = TFieldKind::DoubleGyre;
    options.DimX = 256;
    options.DimY = 128;
    options.Timesteps = 1;
    const TFieldData field = LoadField(options, 0);
    TVisualisationModel model;
    model.SetExtent({160, 100});
    model.SetGrid(field.Grid);
    model.ShowTimestep(field.Data, 0);
    model.SelectMode(mode);
    TFrameSettings settings = model.Settings();
    settings.DSep = dSep;
    settings.Dt = dSep / 2;
    model.TakeDrawing(settings);
    return model.FrameRequest();
}

struct TShownFrames {
    std::vector<QImage> Frames;
    std::vector<bool> PaintLater;
};

TEST(FrameScheduler, ADrawReturnsWithTheFrameOfItsRequestShown) {
    QWidget window;
    TShownFrames shown;
    TFrameScheduler scheduler(&window, [&](QImage frame, bool paintLater) {
        shown.Frames.push_back(std::move(frame));
        shown.PaintLater.push_back(paintLater);
    });
    const TFrameRequest request = GyreRequest(TDisplayMode::RungeKutta, 0.05f);
    scheduler.Draw(request, {}, false);
    ASSERT_EQ(shown.Frames.size(), 1u);
    EXPECT_EQ(shown.Frames[0], TFrameRenderer(request).Compose());
    EXPECT_FALSE(shown.PaintLater[0]);
    EXPECT_FALSE(scheduler.Drawing());
    EXPECT_FALSE(scheduler.Control());
    EXPECT_TRUE(scheduler.Notice().isEmpty());
}

TEST(FrameScheduler, ACancelledDrawShowsNothingAndSaysSo) {
    QWidget window;
    TShownFrames shown;
    TFrameScheduler scheduler(&window, [&](QImage frame, bool) { shown.Frames.push_back(std::move(frame)); });
    // Streamlines this close take seconds: the cancel comes first.
    QTimer::singleShot(0, &window, [&] {
        EXPECT_TRUE(scheduler.Drawing());
        scheduler.Cancel();
    });
    scheduler.Draw(GyreRequest(TDisplayMode::RungeKutta, 0.0006f), {}, false);
    EXPECT_TRUE(shown.Frames.empty());
    EXPECT_FALSE(scheduler.Drawing());
    EXPECT_EQ(scheduler.Notice(), QString::fromLatin1(kDrawingCancelledText));
}

}  // namespace
