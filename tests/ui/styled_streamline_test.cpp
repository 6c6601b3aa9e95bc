// Streamlines coloured by a field through the colour map, antialiased, and
// wider than one pixel.

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <set>

#include "tests/render/frame_request_fixture.h"
#include "tools/fields.h"
#include "render/frame.h"
#include "render/frameoverlays.h"
#include "render/framerenderer.h"
#include "view/colourmap.h"

namespace {

constexpr int kWidth = 300, kHeight = 150;

// Runge-Kutta streamlines over the double gyre, seeded at a fixed pixel,
// without the background: white inside the grid, each streamline on it.
TFrameRequest LinesRequest() {
    static const TFieldData field = LoadField(TFieldOptions{}, 0);
    TFrameRequest request = FieldFrameRequest(field, TDisplayMode::RungeKutta, kWidth, kHeight);
    request.Settings.Background = false;
    request.Settings.DSep = 0.08f;
    request.Settings.Dt = request.Settings.DSep / 8;
    request.ClickSeed = MakePoint(60, 40);
    return request;
}

QImage Lines(const TFrameRequest& request) {
    QImage frame = NewFrame(QSize(kWidth, kHeight));
    TFrameRenderer(request).DrawStreamlines(frame, kRungeKuttaKind, true);
    return frame;
}

// How far colour lies from the nearest colour of the map, channel by channel.
int DistanceToMap(QRgb colour, TColourMap map) {
    int best = 256;
    for (int k = 0; k <= 1024; ++k) {
        const uint32_t entry = ColourMapBGR(map, static_cast<float>(k) / 1024.0f);
        const int d = std::max({std::abs(qRed(colour) - static_cast<int>((entry >> 16) & 0xFF)),
                                std::abs(qGreen(colour) - static_cast<int>((entry >> 8) & 0xFF)),
                                std::abs(qBlue(colour) - static_cast<int>(entry & 0xFF))});
        best = std::min(best, d);
    }
    return best;
}

// The colours the streamlines were drawn in: every pixel that is neither
// the frame's white nor the grey beyond the grid.
std::set<QRgb> LineColours(const QImage& frame) {
    std::set<QRgb> colours;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            if (pixel != qRgb(255, 255, 255) && pixel != qRgb(150, 150, 150)) colours.insert(pixel);
        }
    return colours;
}

TEST(StyledStreamlines, ColouredBySpeedShowTheMapFromEndToEnd) {
    TFrameRequest request = LinesRequest();
    request.Settings.ColourMap = TColourMap::Viridis;
    request.Settings.LineColourField = kSpeedField;
    const std::set<QRgb> colours = LineColours(Lines(request));
    ASSERT_GT(colours.size(), 20u);
    bool slow = false, fast = false;
    for (const QRgb colour : colours) {
        // Within rounding of the map's colours (sampled at 1/1024).
        EXPECT_LE(DistanceToMap(colour, TColourMap::Viridis), 1) << std::hex << colour;
        // The gyres' centres are still (viridis' dark violet), their rims fast (its yellow).
        slow = slow || (qRed(colour) < 0x50 && qGreen(colour) < 0x40);
        fast = fast || (qRed(colour) > 200 && qGreen(colour) > 200 && qBlue(colour) < 80);
    }
    EXPECT_TRUE(slow);
    EXPECT_TRUE(fast);
    EXPECT_EQ(colours.count(qRgb(0, 0, 0)), 0u);
}

TEST(StyledStreamlines, PlainLinesStayInTheirColour) {
    const std::set<QRgb> colours = LineColours(Lines(LinesRequest()));
    EXPECT_EQ(colours, (std::set<QRgb>{qRgb(0, 0, 0)}));
}

TEST(StyledStreamlines, AntialiasedLinesBlendIntoTheirBackground) {
    TFrameRequest request = LinesRequest();
    request.Settings.AntialiasLines = true;
    // Shades of grey between the black line and the white frame, where plain
    // lines are black alone.
    EXPECT_GT(LineColours(Lines(request)).size(), 10u);
}

TEST(StyledStreamlines, WiderLinesCoverMorePixels) {
    const auto dark = [](const QImage& frame) {
        int count = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) count += frame.pixel(x, y) == qRgb(0, 0, 0);
        return count;
    };
    TFrameRequest request = LinesRequest();
    const int thin = dark(Lines(request));
    request.Settings.LineWidth = 3.0f;
    EXPECT_GT(dark(Lines(request)), 2 * thin);
}

}  // namespace

namespace {

// Without a background, streamlines coloured by a field bring their own bar.
TEST(StyledStreamlines, ColouredWithoutABackgroundShowTheirBar) {
    TFrameRequest request = LinesRequest();
    request.ClickSeed.reset();
    request.Settings.ColourMap = TColourMap::Viridis;
    request.Settings.LineColourField = kSpeedField;
    request.LineScaleTitle = "Speed (m s\u207B\u00B9)";
    const QImage frame = TFrameRenderer(request).Compose();
    const QRect bar = ColourBarRect(request);
    const auto at = [&](int x) { return frame.pixel(x, bar.top() + bar.height() / 2); };
    EXPECT_EQ(at(bar.left()), qRgb(0x44, 0x01, 0x54));
    EXPECT_EQ(at(bar.right()), qRgb(0xFD, 0xE7, 0x25));
    request.Settings.LineColourField = kPlainLines;
    const QImage plain = TFrameRenderer(request).Compose();
    EXPECT_NE(plain.pixel(bar.left(), bar.top() + bar.height() / 2), qRgb(0x44, 0x01, 0x54));
}

}  // namespace
