// What renderers build ahead of the frames of a view, side by side: the
// cell raster the frames then find in the survey, made for their size and
// kind, the cells' search index, and frames no different for them.

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <thread>

#include "render/framerenderer.h"
#include "tests/render/frame_request_fixture.h"
#include "tools/fields.h"
#include "view/framerequest.h"
#include "view/gridsurvey.h"

namespace {

constexpr int32_t kWidth = 120;
constexpr int32_t kHeight = 80;

TFieldData BentGyre() {
    TFieldOptions options;
    options.DimX = 40;
    options.DimY = 20;
    options.Curvilinear = true;
    return LoadField(options, 0);
}

struct TSharedCase {
    const char* Name;
    TDisplayMode Mode;
    bool Smooth;
    int SuperSample;
};

class FrameRendererBuildShared : public ::testing::TestWithParam<TSharedCase> {};

TFrameRequest RequestOf(const TFieldData& field, const TSharedCase& shared) {
    TFrameRequest request = FieldFrameRequest(field, shared.Mode, kWidth, kHeight);
    request.Settings.SmoothBackground = shared.Smooth;
    request.Settings.DSep = 0.1f;
    request.Settings.Dt = request.Settings.DSep / 8;
    request.SuperSampleFactor = shared.SuperSample;
    request.View.Fit(kWidth, kHeight, shared.SuperSample);
    return request;
}

TEST_P(FrameRendererBuildShared, LeavesTheRasterTheFrameDrawsWith) {
    const TFieldData field = BentGyre();
    const TFrameRequest request = RequestOf(field, GetParam());
    const QImage alone = TFrameRenderer(RequestOf(field, GetParam())).Compose();

    ASSERT_EQ(request.Survey->KeptRaster(), nullptr);
    // Built side by side, as a capture builds them.
    std::thread index([&request] { TFrameRenderer(request).BuildSharedIndex(); });
    TFrameRenderer(request).BuildSharedRaster();
    index.join();
    const std::shared_ptr<const TCellRaster> built = request.Survey->KeptRaster();
    ASSERT_NE(built, nullptr);
    const QImage after = TFrameRenderer(request).Compose();
    // A raster of another size or kind would have been replaced by the frame's own.
    EXPECT_EQ(request.Survey->KeptRaster(), built);
    EXPECT_EQ(after, alone);
}

INSTANTIATE_TEST_SUITE_P(Layers, FrameRendererBuildShared,
                         ::testing::Values(TSharedCase{"RungeKutta", TDisplayMode::RungeKutta, false, 1},
                                           TSharedCase{"RungeKuttaSmooth", TDisplayMode::RungeKutta, true, 1},
                                           TSharedCase{"ArrowsSupersampled", TDisplayMode::ArrowPlot, false, 2},
                                           TSharedCase{"EulerSmoothSupersampled", TDisplayMode::Euler, true, 2}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
