// A streamline frame colours its background on a second thread while the
// streamlines are placed: the frame is the same on axis-aligned and curved
// grids, with and without the window's kept layer, and errors come out as
// when the background was drawn before the placement.

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <ostream>
#include <string>

#include "tests/render/frame_request_fixture.h"
#include "geometry/error.h"
#include "tools/fields.h"
#include "render/frame.h"
#include "render/framerenderer.h"
#include "render/keptbackground.h"
#include "view/framerequest.h"

namespace {

TFieldData Gyre(bool curved) {
    TFieldOptions options;
    options.DimX = 64;
    options.DimY = 32;
    options.Curvilinear = curved;
    return LoadField(options, 0);
}

TFrameRequest RungeKuttaRequest(const TFieldData& field) {
    TFrameRequest request = FieldFrameRequest(field, TDisplayMode::RungeKutta, 200, 120);
    request.Settings.DSep = 0.05f;
    request.Settings.Dt = request.Settings.DSep / 8;
    return request;
}

// The background alone, drawn on this thread, and the frame's pixels that
// no streamline covers.
int DifferingBackgroundPixels(const QImage& frame, const QImage& background) {
    int differing = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            if (pixel != qRgb(0, 0, 0) && pixel != background.pixel(x, y)) ++differing;
        }
    return differing;
}

// The streamline layer seeded at a fixed pixel, so that every drawing
// places the same streamlines.
QImage StreamlineLayer(const TFrameRequest& request, const TFrameCaches& caches = {}) {
    QImage frame = NewFrame(QSize(request.View.FWidth, request.View.FHeight));
    TFrameRenderer(request, caches).DrawStreamlines(frame, kRungeKuttaKind, true);
    return frame;
}

class StreamlineFrame : public ::testing::TestWithParam<bool> {};

TEST_P(StreamlineFrame, HoldsTheBackgroundUnderItsStreamlines) {
    const TFieldData field = Gyre(GetParam());
    TFrameRequest request = RungeKuttaRequest(field);
    request.ClickSeed = MakePoint(90, 40);
    const QImage frame = StreamlineLayer(request);
    QImage background = NewFrame(frame.size());
    TFrameRenderer(request).DrawBackground(background);
    EXPECT_EQ(DifferingBackgroundPixels(frame, background), 0);
    EXPECT_NE(frame, background) << "the streamlines must show";

    // The same frame again, through a layer kept by the first of two frames.
    const TFrameCaches caches{.KeptBackground = std::make_shared<TKeptBackground>()};
    EXPECT_TRUE(StreamlineLayer(request, caches) == frame);
    EXPECT_TRUE(StreamlineLayer(request, caches) == frame);
}

INSTANTIATE_TEST_SUITE_P(Grids, StreamlineFrame, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Curved" : "AxisAligned"); });

std::string ErrorOf(const TFrameRequest& request) {
    try {
        (void)TFrameRenderer(request).ComposeRaw();
    } catch (const EQuorvelError& error) {
        return error.what();
    }
    return "no error";
}

struct TErrorCase {
    const char* Name;
    bool BadScale;      // a held scale of no width: the background divides by zero
    bool HugePlacement; // a dt that asks for far more samples than a placement may take
    const char* Begins;
};

void PrintTo(const TErrorCase& row, std::ostream* out) { *out << row.Name; }

class StreamlineFrameError : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(StreamlineFrameError, IsTheFirstLayersError) {
    const TErrorCase& row = GetParam();
    const TFieldData field = Gyre(false);
    TFrameRequest request = RungeKuttaRequest(field);
    if (row.BadScale) request.BackgroundScale = TValueRange{0.0f, 0.0f};
    if (row.HugePlacement) request.Settings.Dt = 1e-7f;
    EXPECT_EQ(ErrorOf(request).rfind(row.Begins, 0), 0u) << ErrorOf(request);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamlineFrameError,
    ::testing::Values(
        TErrorCase{"Background", true, false, "Floating point division by zero in the background scale"},
        TErrorCase{"Placement", false, true, "Streamlines with dSep 0.05 and dt 1e-07"},
        TErrorCase{"Both", true, true, "Floating point division by zero in the background scale"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
