// The background layer a window keeps from frame to frame: a frame drawn
// with it is the frame drawn without it, whatever changed since the layer
// was kept, and an unchanged frame copies the kept pixels.

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "tests/render/frame_request_fixture.h"
#include "tools/fields.h"
#include "render/framerenderer.h"
#include "render/keptbackground.h"
#include "view/framerequest.h"

namespace {

TFieldData Gyre(bool curved, int32_t timestep) {
    TFieldOptions options;
    options.DimX = 48;
    options.DimY = 24;
    options.Timesteps = 2;
    options.AdditionalFields = 1;
    options.Curvilinear = curved;
    return LoadField(options, timestep);
}

// An arrow plot over the background: the same pixels every time (no random seed).
TFrameRequest ArrowRequest(const TFieldData& field) {
    return FieldFrameRequest(field, TDisplayMode::ArrowPlot, 160, 100);
}

// A change of the request; Next is the gyre's next timestep.
struct TChange {
    std::string Name;
    std::function<void(TFrameRequest&, const TFieldData& Next)> Apply;
};
void PrintTo(const TChange& change, std::ostream* out) { *out << change.Name; }

class KeptBackground : public ::testing::TestWithParam<std::tuple<bool, TChange>> {};

TEST_P(KeptBackground, FrameIsTheFrameDrawnWithoutIt) {
    const auto& [curved, change] = GetParam();
    const TFieldData field = Gyre(curved, 0);
    const TFrameCaches caches{.KeptBackground = std::make_shared<TKeptBackground>()};
    TFrameRequest request = ArrowRequest(field);
    const QImage first = TFrameRenderer(request, caches).ComposeRaw();

    const TFieldData next = Gyre(curved, 1);  // alive as long as the changed request
    change.Apply(request, next);
    const QImage withKept = TFrameRenderer(request, caches).ComposeRaw();
    const QImage painted = TFrameRenderer(request).ComposeRaw();
    ASSERT_EQ(withKept, painted);
    if (change.Name == "Nothing") EXPECT_EQ(withKept, first);
    else EXPECT_NE(withKept, first) << "the change must show in the frame";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptBackground,
    ::testing::Combine(
        ::testing::Bool(),
        ::testing::Values(
            TChange{"Nothing", [](TFrameRequest&, const TFieldData&) {}},
            TChange{"NextTimestep",
                    [](TFrameRequest& r, const TFieldData& next) {
                        r.Data = next.Data;
                        r.Ranges.Update(r.Grid, r.Data);
                    }},
            TChange{"HighColour", [](TFrameRequest& r, const TFieldData&) { r.Settings.HighColor = 0xFF0000; }},
            TChange{"SpeedField",
                    [](TFrameRequest& r, const TFieldData&) { r.Settings.BackgroundField = kSpeedField; }},
            TChange{"HeldScale",
                    [](TFrameRequest& r, const TFieldData&) { r.BackgroundScale = TValueRange{-100.0f, 100.0f}; }},
            TChange{"BackgroundOff", [](TFrameRequest& r, const TFieldData&) { r.Settings.Background = false; }},
            TChange{"Smooth", [](TFrameRequest& r, const TFieldData&) { r.Settings.SmoothBackground = true; }},
            TChange{"Zoomed", [](TFrameRequest& r, const TFieldData&) { r.View.ZoomToRect({20, 10, 100, 60}); }})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) ? "Curved" : "Aligned") + std::get<1>(info.param).Name;
    });

TEST(KeptBackground, CopiesTheKeptLayerOnlyForItsKey) {
    const TFieldData field = Gyre(false, 0);
    const TFieldData other = Gyre(false, 1);
    TKeptBackground kept;
    TKeptBackground::TKey key;
    key.Grid = field.Grid;
    key.Data = field.Data;
    key.Width = 4;
    key.Height = 3;
    QImage blue(4, 3, QImage::Format_RGB888);
    blue.fill(Qt::blue);
    kept.Keep(key, blue);

    QImage frame(4, 3, QImage::Format_RGB888);
    frame.fill(Qt::white);
    TKeptBackground::TKey otherData = key;
    otherData.Data = other.Data;
    EXPECT_FALSE(kept.CopyTo(otherData, frame));
    EXPECT_EQ(frame.pixelColor(1, 1), QColor(Qt::white));
    QImage wider(5, 3, QImage::Format_RGB888);
    EXPECT_FALSE(kept.CopyTo(key, wider));
    EXPECT_TRUE(kept.CopyTo(key, frame));
    EXPECT_EQ(frame.pixelColor(3, 2), QColor(Qt::blue));
}

}  // namespace
