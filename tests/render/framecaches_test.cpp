// What a frame leaves in the caches handed beside its request: the holder of
// the placed streamlines keeps the placement of the latest complete
// streamline frame, and nothing after a frame of another mode.

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>

#include "render/framecaches.h"
#include "render/framerenderer.h"
#include "streamlines/control.h"
#include "tests/render/frame_request_fixture.h"
#include "tools/fields.h"
#include "view/framerequest.h"
#include "view/streamlineexport.h"

namespace {

TFieldData SmallGyre() {
    TFieldOptions options;
    options.DimX = 48;
    options.DimY = 24;
    return LoadField(options, 0);
}

TFrameRequest StreamlineRequest(const TFieldData& field) {
    TFrameRequest request = FieldFrameRequest(field, TDisplayMode::RungeKutta, 160, 100);
    request.Settings.DSep = 0.08f;
    request.Settings.Dt = request.Settings.DSep / 8;
    return request;
}

TFrameCaches WindowCaches() {
    return {std::make_shared<TKeptBackground>(), std::make_shared<TPlacedStreamlines>(),
            std::make_shared<TPlacementMemoryPool>()};
}

class FrameCachesAfterAnotherMode : public ::testing::TestWithParam<TDisplayMode> {};

TEST_P(FrameCachesAfterAnotherMode, HoldNoPlacement) {
    const TFieldData field = SmallGyre();
    const TFrameCaches caches = WindowCaches();
    const TFrameRequest lines = StreamlineRequest(field);
    (void)TFrameRenderer(lines, caches).Compose();
    const std::shared_ptr<const TIntegrator> placed = caches.Placed->Last();
    ASSERT_NE(placed, nullptr);
    EXPECT_GT(placed->StreamlineCount(), 1u);
    EXPECT_EQ(caches.Placed->Notice(), "");

    TFrameRequest other = lines;
    other.Settings.Mode = GetParam();
    (void)TFrameRenderer(other, caches).Compose();
    EXPECT_EQ(caches.Placed->Last(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, FrameCachesAfterAnotherMode,
                         ::testing::Values(TDisplayMode::DataGrid, TDisplayMode::ArrowPlot),
                         [](const auto& info) {
                             return std::string(info.param == TDisplayMode::DataGrid ? "Grid" : "Arrows");
                         });

TEST(FrameCaches, AStoppedFrameLeavesTheEarlierPlacement) {
    const TFieldData field = SmallGyre();
    const TFrameCaches caches = WindowCaches();
    const TFrameRequest request = StreamlineRequest(field);
    (void)TFrameRenderer(request, caches).Compose();
    const std::shared_ptr<const TIntegrator> first = caches.Placed->Last();
    ASSERT_NE(first, nullptr);

    TPlacementControl control;
    control.Cancel();
    const TFrameRenderer stopped(request, caches, &control);
    (void)stopped.Compose();
    EXPECT_TRUE(stopped.Cancelled());
    EXPECT_EQ(caches.Placed->Last(), first);

    // A complete frame hands on a placement of its own.
    (void)TFrameRenderer(request, caches).Compose();
    EXPECT_NE(caches.Placed->Last(), first);
    EXPECT_EQ(caches.Placed->Last()->StreamlineCount(), first->StreamlineCount());
}

}  // namespace
