// Coherent animation: each captured frame re-seeds its streamlines from the
// frame before, so a steady flow gives the same frame again and again, and
// in a vortex street most lines stay where they were from frame to frame.

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/ui/batch_fixture.h"
#include "tools/fields.h"
#include "ui/commandline.h"
#include "view/lineoverlap.h"

namespace {

constexpr int32_t kFrames = 8;

// The dark pixels of a frame drawn without background: its streamlines.
TLineMask LinesOf(const QImage& frame) {
    TLineMask mask{frame.width(), frame.height(), {}};
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) mask.Pixels.push_back(qGray(frame.pixel(x, y)) < 128 ? 1 : 0);
    return mask;
}

class CoherentAnimationTest : public TBatchCommandFixture {
protected:
    std::vector<QImage> Capture(const TFieldOptions& options, const char* name, const QStringList& view) {
        const std::string grid = WriteDataSet(options, FFolder.File(name));
        const QString folder = File(std::string(name) + "-frames");
        EXPECT_EQ(Run(QStringList{"capture", FromFileName(grid), "-o", folder, "--mode", "rk"} + view), kExitSuccess)
            << FErr.str();
        std::vector<QImage> frames;
        for (int n = 0; n < options.Timesteps; ++n)
            frames.emplace_back(folder + QStringLiteral("/video%1.bmp").arg(n, 2, 10, QLatin1Char('0')));
        return frames;
    }

    // The mean overlap of every frame with the next.
    static double MeanOverlap(const std::vector<QImage>& frames) {
        double sum = 0;
        for (std::size_t n = 0; n + 1 < frames.size(); ++n) sum += LineOverlap(LinesOf(frames[n]), LinesOf(frames[n + 1]));
        return sum / static_cast<double>(frames.size() - 1);
    }
};

TEST_F(CoherentAnimationTest, ASteadyFlowGivesTheSameFrameAgain) {
    TFieldOptions options;
    options.Kind = TFieldKind::Vortex;  // steady: only its field grows with time
    options.DimX = 40;
    options.DimY = 40;
    options.Timesteps = 4;
    const QStringList view{"--size", "240x240", "--dsep", "0.1", "--dt", "0.0125"};
    const std::vector<QImage> coherent = Capture(options, "steady", view + QStringList{"--coherent"});
    for (int n = 1; n < options.Timesteps; ++n) EXPECT_EQ(coherent[n], coherent[0]) << "frame " << n;
    // Without it each timestep draws its own random seed.
    const std::vector<QImage> independent = Capture(options, "seeded", view);
    EXPECT_NE(independent[1], independent[0]);
}

// A vortex street drifting through a 1200 x 200 frame at dSep = 12 pixels,
// its vortices 4 pixels further from frame to frame.
TEST_F(CoherentAnimationTest, AVortexStreetKeepsMostOfItsLines) {
    TFieldOptions options;
    options.Kind = TFieldKind::Wake;
    options.DimX = 480;
    options.DimY = 80;
    options.Timesteps = kFrames;
    options.Curvilinear = false;
    options.TimestepDelta = 0.05f;
    const QStringList view{"--size", "1200x200", "--dsep", "0.12", "--dt", "0.015"};
    const double independent = MeanOverlap(Capture(options, "street", view));
    const double coherent = MeanOverlap(Capture(options, "coherent", view + QStringList{"--coherent"}));
    std::printf("line overlap of consecutive frames: %.3f independent, %.3f coherent\n", independent, coherent);
    EXPECT_GE(coherent, 0.7);
    EXPECT_GT(coherent, independent + 0.15);
}

}  // namespace
