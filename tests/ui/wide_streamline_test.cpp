// Streamlines on a supersampled frame are drawn straight into the frame
// wherever that gives QPainter's very pixels. Every polyline the direct
// drawing accepts must come out exactly as QPainter draws it with the
// display's pen; the direct drawing must accept the short steps of real
// placements.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>

#include <random>
#include <string>
#include <vector>

#include "dataset/vis.h"
#include "streamlines/ess.h"
#include "tools/fields.h"
#include "render/streamlinedisplay.h"
#include "ui/visform.h"

namespace {

constexpr QSize kFrame(300, 240);
constexpr TColor kInk = 0x00336699;  // red 0x99, green 0x66, blue 0x33

QImage WhiteFrame(QSize size = kFrame) {
    QImage frame(size, QImage::Format_BGR888);
    frame.fill(Qt::white);
    return frame;
}

// What the display does for a polyline it cannot draw directly.
void DrawWithPainter(QImage& frame, const TMatrix3& toFrame,
                     const std::vector<TStreamSample>& samples) {
    QPainter canvas(&frame);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const QColor colour = ColorToQColor(kInk);
    canvas.setPen(QPen(colour, kWidePenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    canvas.setBrush(colour);
    DrawStreamline(canvas, toFrame, samples, false, 0.3f);
}

TStreamSample At(float x, float y) { return TStreamSample{0, 0, Vector2(x, y), {}, tsRunning}; }

// Random walks of frame positions; Step is the largest step along each axis.
struct TWalkCase {
    const char* Name;
    int Step;
    int Polylines;
    bool Repeats;   // points repeated, and steps straight back
    bool Outside;   // walks that start near the frame's edge and leave it
    double MinimumAccepted;  // fraction of polylines the direct drawing must take
};

class WideStreamline : public ::testing::TestWithParam<TWalkCase> {};

TEST_P(WideStreamline, AcceptedPolylinesMatchThePainterPixelForPixel) {
    const TWalkCase& c = GetParam();
    std::mt19937 random(4242);
    std::uniform_int_distribution<int> step(-c.Step, c.Step), chance(0, 9), length(2, 40);
    std::uniform_real_distribution<float> jitter(-0.45f, 0.45f);
    int accepted = 0;
    for (int n = 0; n < c.Polylines; ++n) {
        const float edge = chance(random) < 5 ? -3.0f : kFrame.width() + 2.0f;
        float x = c.Outside ? edge : kFrame.width() / 2.0f;
        float y = c.Outside ? static_cast<float>(chance(random) * 24) : kFrame.height() / 2.0f;
        std::vector<TStreamSample> samples;
        const int count = length(random);
        for (int k = 0; k < count; ++k) {
            samples.push_back(At(x + jitter(random), y + jitter(random)));
            const int roll = chance(random);
            if (c.Repeats && roll == 0) continue;
            if (c.Repeats && roll == 1 && k > 0) {
                x = samples[k - 1].Pos.x;
                y = samples[k - 1].Pos.y;
                continue;
            }
            x += static_cast<float>(step(random));
            y += static_cast<float>(step(random));
        }
        QImage direct = WhiteFrame(), painted = WhiteFrame();
        DrawWithPainter(painted, MatIdentity(), samples);
        if (!DrawWideStreamline(direct, MatIdentity(), samples, ColorToBGR(kInk))) {
            ASSERT_EQ(direct, WhiteFrame()) << "a refused polyline left pixels behind";
            continue;
        }
        ++accepted;
        ASSERT_EQ(direct, painted) << "polyline " << n;
    }
    EXPECT_GE(accepted, c.MinimumAccepted * c.Polylines);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, WideStreamline,
    ::testing::Values(TWalkCase{"UnitSteps", 1, 400, false, false, 1.0},
                      TWalkCase{"ShortSteps", 2, 400, false, false, 0.9},
                      TWalkCase{"RepeatsAndReversals", 2, 400, true, false, 0.9},
                      TWalkCase{"LeavingTheFrame", 2, 400, true, true, 0.9},
                      TWalkCase{"MediumSteps", 6, 300, true, false, 0.0},
                      TWalkCase{"LongSteps", 40, 200, false, true, 0.0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(WideStreamlineEnds, OnePointOrOneRepeatedPointDrawsNothing) {
    const std::vector<TStreamSample> single{At(50, 50)};
    const std::vector<TStreamSample> repeated{At(50, 50), At(50.2f, 49.9f), At(50, 50)};
    for (const auto& samples : {single, repeated}) {
        QImage direct = WhiteFrame(), painted = WhiteFrame();
        DrawWithPainter(painted, MatIdentity(), samples);
        EXPECT_TRUE(DrawWideStreamline(direct, MatIdentity(), samples, ColorToBGR(kInk)));
        EXPECT_EQ(direct, WhiteFrame());
        EXPECT_EQ(painted, WhiteFrame());
    }
}

TEST(WideStreamlineEnds, PointsFarOutsideTheFrameAreLeftToThePainter) {
    QImage direct = WhiteFrame();
    const std::vector<TStreamSample> samples{At(10, 10), At(11, 10), At(5000, 10)};
    EXPECT_FALSE(DrawWideStreamline(direct, MatIdentity(), samples, ColorToBGR(kInk)));
    EXPECT_EQ(direct, WhiteFrame());
}

TEST(WideStreamlinePlacement, EveryStreamlineOfAPlacementIsDrawnDirectlyAndAlike) {
    // A placement over the double gyre on a 2x supersampled 614 x 518 frame:
    // steps of about 1.5 frame pixels.
    TFieldOptions options;
    options.DimX = 256;
    options.DimY = 128;
    const TGridData grid = ParseGrid(GridFileBytes(options), false, false);
    const TDataSet data = ParseDataSet(TimestepFileBytes(options, 1), grid, false, false, "gyre");
    TRungeKutta2Integrator engine(grid, data, MakePoint(0, 0), MakePoint(255, 127), 0.005f, 0.04f,
                                  0.5f);
    engine.ComputeStreamlines({90, 50, GridPoint(grid, 90, 50)});
    ASSERT_GT(engine.StreamlineCount(), 10u);
    const QSize size(1228, 1036);
    const TMatrix3 toFrame =
        MatMultiply(MatTranslate(Vector2(3.0f, 1030.0f)), MatScale(Vector2(610.0f, -600.0f)));
    QImage direct = WhiteFrame(size), painted = WhiteFrame(size);
    for (std::size_t n = 0; n < engine.StreamlineCount(); ++n) {
        const auto line = engine.Streamline(n);
        EXPECT_TRUE(DrawWideStreamline(direct, toFrame, line, ColorToBGR(kInk)))
            << "streamline " << n;
        DrawWithPainter(painted, toFrame, std::vector<TStreamSample>(line.begin(), line.end()));
    }
    EXPECT_EQ(direct, painted);
}

}  // namespace
