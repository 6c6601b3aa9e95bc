// A frame composed on a worker thread: the frame it hands back, a cancel
// from the thread that started it, and an error carried back to that thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "geometry/error.h"
#include "tools/fields.h"
#include "ui/framejob.h"
#include "render/framerenderer.h"

namespace {

using namespace std::chrono_literals;

// The double gyre's frame as a 614 x 518 window shows it, in mode, with
// streamlines dSep apart and steps dt long.
TFrameRequest GyreRequest(TDisplayMode mode, float dSep, float dt) {
    TFieldOptions options;
    options.DimX = 256;
    options.DimY = 128;
    options.Timesteps = 1;
    const TFieldData field = LoadField(options, 0);
    TFrameRequest request;
    request.Grid = field.Grid;
    request.Data = field.Data;
    request.GridSet = true;
    request.View.PlaceGrid(field.Grid);
    request.View.Fit(614, 518, 1);
    request.Ranges.Update(field.Grid, field.Data);
    request.Settings.Mode = mode;
    request.Settings.DSep = dSep;
    request.Settings.Dt = dt;
    return request;
}

// Long enough that any wait here means something is wrong.
constexpr auto kPatience = 60s;

TEST(FrameJob, HandsBackTheFrameTheRendererComposes) {
    const TFrameRequest request = GyreRequest(TDisplayMode::DataGrid, 0.05f, 0.02f);
    std::atomic<bool> told{false};
    TFrameJob job(request, [&] { told = true; });
    ASSERT_TRUE(job.WaitFor(kPatience));
    EXPECT_TRUE(job.Finished());
    EXPECT_FALSE(job.Cancelled());
    EXPECT_FALSE(job.Error());
    EXPECT_EQ(job.Frame(), TFrameRenderer(request).Compose());
    // The callback runs after the result is in place, possibly a moment later.
    while (!told) std::this_thread::yield();
}

TEST(FrameJob, CancelFromAnotherThreadStopsThePlacement) {
    // Millions of samples: far more than the placement gets through before the cancel.
    TFrameJob job(GyreRequest(TDisplayMode::RungeKutta, 0.0006f, 0.0003f));
    while (job.Control()->SamplesPlaced() == 0) ASSERT_FALSE(job.WaitFor(1ms));
    job.Cancel();
    ASSERT_TRUE(job.WaitFor(kPatience));
    EXPECT_TRUE(job.Cancelled());
    EXPECT_FALSE(job.Error());
    EXPECT_TRUE(job.Frame().isNull());
    EXPECT_LT(job.Control()->SamplesPlaced(), job.Control()->EstimatedSamples());
}

TEST(FrameJob, CarriesTheCompositionsErrorBack) {
    // A separation grid too large to build: refused before the placement starts.
    const TFrameRequest request = GyreRequest(TDisplayMode::Euler, 0.0001f, 0.0001f);
    std::string expected;
    try {
        TFrameRenderer(request).Compose();
    } catch (const EQuorvelError& error) {
        expected = error.what();
    }
    ASSERT_NE(expected.find("is too small for the visible region"), std::string::npos) << expected;
    TFrameJob job(request);
    ASSERT_TRUE(job.WaitFor(kPatience));
    EXPECT_FALSE(job.Cancelled());
    ASSERT_TRUE(job.Error());
    try {
        std::rethrow_exception(job.Error());
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(error.what(), expected);
    }
}

}  // namespace
