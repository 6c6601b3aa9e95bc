#include <gtest/gtest.h>

#include <QPainter>

#include <limits>
#include <span>
#include <vector>

#include "tests/ui/visform_fixture.h"
#include "render/frameoverlays.h"
#include "render/framerenderer.h"
#include "render/streamlinedisplay.h"

namespace {

using namespace visform_test;

// A new QImage has undefined pixels, hence the fill. The format matters too: images of different
// formats never compare equal, and the background test compares this one with a composed frame.
QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_BGR888);
    image.fill(Qt::white);
    return image;
}

// The drawing tests vary the position alone; the other members are the same in each sample.
TStreamSample Sample(float x, float y) { return TStreamSample{0, 0, Vector2(x, y), {}, tsRunning}; }

// A pixel counts as dark only when all three channels are below 100, so a strongly coloured pixel
// does not.
int DarkPixels(const QImage& image) {
    return CountPixels(image, [](TRgb c) { return c.Red < 100 && c.Green < 100 && c.Blue < 100; });
}

// The painter ends with this function, so callers can read the image straight away.
void Draw(QImage& image, const std::vector<TStreamSample>& samples, bool glyphs, float glyphSize) {
    QPainter canvas(&image);
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(Qt::black);
    DrawStreamline(canvas, MatIdentity(), samples, glyphs, glyphSize);
}

// A window over a 41 x 41 grid on [0, 4]^2 with a uniform flow whose
// components are both non-zero, so the background stays white inside.
std::unique_ptr<TQuorvelForm> UniformFlowForm(TDisplayMode mode) {
    auto form = MakeForm();
    const TGridData grid = RectilinearGrid(41, 41, 0.0f, 0.1f, 0.0f, 0.1f);
    form->SetGrid(grid);
    form->UpdateDataSet(UniformData(grid, {1.0f, 0.5f, 0.0f, 0.0f}));
    form->Model().SelectMode(mode);
    form->Model().SetDSep(0.5f);
    form->Model().SetDt(0.05f);
    return form;
}

TEST(StreamlineDrawing, TwoSamplesShowAsSegmentButNotAsGlyph) {
    const std::vector<TStreamSample> two{Sample(10, 10), Sample(40, 10)};
    QImage line = WhiteImage(60, 30), glyphs = WhiteImage(60, 30);
    Draw(line, two, false, 0.3f);
    Draw(glyphs, two, true, 0.3f);
    // The segment runs from x = 10 to x = 40, hence at least 30 dark pixels. Glyphs start at the
    // second segment, which two samples do not have, and a single sample has no segment at all.
    EXPECT_GE(DarkPixels(line), 30);
    EXPECT_EQ(DarkPixels(glyphs), 0);
    QImage single = WhiteImage(60, 30);
    Draw(single, {Sample(10, 10)}, false, 0.3f);
    EXPECT_EQ(DarkPixels(single), 0);
}

TEST(StreamlineDrawing, GlyphStandsOnTheLeftOfTravelFromTheSegmentStart) {
    // The first segment carries no glyph; the second, from (10, 50) to (60, 50)
    // with glyph size 0.5, is a right triangle up to (10, 25).
    QImage image = WhiteImage(80, 80);
    Draw(image, {Sample(0, 50), Sample(10, 50), Sample(60, 50)}, true, 0.5f);
    EXPECT_TRUE(IsDark(image, 14, 40));   // inside the tooth, above the line
    EXPECT_TRUE(IsDark(image, 10, 26));   // near its square corner
    EXPECT_FALSE(IsDark(image, 14, 60));  // below the line
    EXPECT_FALSE(IsDark(image, 4, 45));   // beside the first segment
    // The sloping edge runs from (10, 25) to (60, 50). At x = 55 it has come down to 25 + 25 * 45
    // / 50 = 47.5, so a point at y = 30 lies well outside the tooth.
    EXPECT_FALSE(IsDark(image, 55, 30));  // beyond the sloping edge
}

// A cancel reaches glyph drawing between streamlines: those before it are
// drawn, none after.
TEST(StreamlineDrawing, GlyphDrawingStopsAtTheNextStreamlineOnceStopped) {
    const std::vector<std::vector<TStreamSample>> lines{
        {Sample(0, 20), Sample(10, 20), Sample(60, 20)}, {Sample(0, 70), Sample(10, 70), Sample(60, 70)}};
    QImage image = WhiteImage(80, 80);
    QPainter canvas(&image);
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(Qt::black);
    int asked = 0;
    const bool finished = DrawStreamlinesUntilStopped(
        canvas, MatIdentity(), lines.size(), [&](std::size_t n) { return std::span<const TStreamSample>(lines[n]); },
        true, 0.3f, [&] { return ++asked > 1; });
    canvas.end();
    EXPECT_FALSE(finished);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(IsDark(image, 14, 16));   // the first streamline's tooth
    EXPECT_FALSE(IsDark(image, 14, 66));  // the second's would stand here
}

TEST(StreamlineSeed, ClickSeedsTheSameGridPointWithAndWithoutSupersampling) {
    auto form = UniformFlowForm(TDisplayMode::RungeKutta);
    std::vector<int32_t> columns1(614), rows1(518);
    form->MapScreenToGrid(MatInverse(form->Model().GridToFrame()), columns1, rows1);
    form->Model().SetToggle(TViewToggle::SuperSampling, true);
    form->FormResize();
    std::vector<int32_t> columns2(1228), rows2(1036);
    form->MapScreenToGrid(MatInverse(form->Model().GridToFrame()), columns2, rows2);
    for (auto [x, y] : {std::pair{0, 0}, {13, 7}, {100, 250}, {317, 401}, {517, 517}}) {
        const TSeedPoint plain = SeedAtPixel(form->Model().Grid(), columns1, rows1, x, y);
        const TSeedPoint fine = SeedAtPixel(form->Model().Grid(), columns2, rows2, 2 * x, 2 * y);
        EXPECT_EQ(plain.I, fine.I) << x << "," << y;
        EXPECT_EQ(plain.J, fine.J) << x << "," << y;
        EXPECT_EQ(plain.Pos, fine.Pos);
    }
}

TEST(StreamlineSeed, RandomSearchEndsOnAFieldWithoutFlow) {
    const TGridData grid = RectilinearGrid(6, 6, 0, 1, 0, 1);
    const TDataSet still = UniformData(grid, {0.0f, 0.0f, 0.0f, 1.0f});
    const std::vector<int32_t> columns{0, 1, 2, 3, 4}, rows{0, 1, 2};
    TFrameRandom random(kDefaultFrameSeed);
    const TSeedPoint seed = RandomSeed(grid, still, columns, rows, random);
    EXPECT_GE(seed.I, 0);
    EXPECT_LE(seed.I, 4);
    EXPECT_LE(seed.J, 2);
}

// A sheared 41 x 41 grid (so the frame goes through its cells) whose left
// half is land in a checkerboard: every cell there has a corner without data,
// but half its grid points hold a velocity, so a random seed may fall there
// and start nothing. The right half holds a uniform flow.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::unique_ptr<TQuorvelForm> HalfLandForm(TDisplayMode mode) {
    std::vector<TVector3> points;
    for (int32_t j = 0; j < 41; ++j)
        for (int32_t i = 0; i < 41; ++i) points.push_back(Vector3(0.1f * i + 0.01f * j, 0.1f * j, 0.0f));
    const TGridData grid = PointGrid(41, 41, points);
    auto form = MakeForm();
    form->SetGrid(grid);
    form->UpdateDataSet(MakeData(grid, [](int32_t i, int32_t j) {
        if (i < 20 && (i + j) % 2 == 1) return std::vector<float>{kNaN, kNaN, 0.0f, 0.0f};
        return std::vector<float>{0.3f, 1.0f, 0.0f, 0.0f};
    }));
    form->Model().SelectMode(mode);
    form->Model().SetDSep(0.3f);
    form->Model().SetDt(0.05f);
    return form;
}

TEST(StreamlineSeed, RandomSeedsInCellsHaveAVelocity) {
    auto form = HalfLandForm(TDisplayMode::RungeKutta);
    const std::shared_ptr<const TCellRaster> raster = form->Model().GridSurvey()->Raster(form->Model().GridToFrame(), 614, 518, false);
    TFrameRandom random(kDefaultFrameSeed);
    for (int draw = 0; draw < 200; ++draw) {
        const TSeedPoint seed = RandomSeedInCells(form->Model().Grid(), form->Model().Data(), *raster, random);
        ASSERT_GE(seed.I, 0);
        const TVector2 v = Vector2(DataValue(form->Model().Grid(), form->Model().Data(), seed.I, seed.J, 0),
                                   DataValue(form->Model().Grid(), form->Model().Data(), seed.I, seed.J, 1));
        ASSERT_TRUE(IsFiniteVector(v)) << "draw " << draw << " at " << seed.I << ", " << seed.J;
    }
}

class StreamlineModes : public ::testing::TestWithParam<TDisplayMode> {};

TEST_P(StreamlineModes, AFirstSeedOnLandIsFollowedByFurtherSeeds) {
    int blankFrames = 0;
    // Each window draws its seeds from a generator of its own: twelve
    // windows, twelve first seeds.
    for (int frame = 0; frame < 12; ++frame) {
        auto form = HalfLandForm(GetParam());
        const QImage image = form->ComposeRawFrame();
        // Streamlines over the flowing half, 100 pixels a unit, far from the notice.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) dark += IsDark(image, x, y);
        blankFrames += dark < 2000;
    }
    EXPECT_EQ(blankFrames, 0);
}

TEST_P(StreamlineModes, StreamlinesCoverTheGridAndNothingOutsideIt) {
    auto form = UniformFlowForm(GetParam());
    const QImage frame = form->ComposeRawFrame();
    // The grid spans 4 x 4 units in a 614 x 518 window: 518 / 4 pixels a unit.
    const TVector3 corner = MatTransform(form->Model().GridToFrame(), Vector3(4, 4, 1));
    int inside = 0, outside = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (IsDark(frame, x, y)) (x <= corner.x + 1 && y <= corner.y + 1 ? inside : outside)++;
    EXPECT_EQ(outside, 0);
    // Parallel lines dSep + 0.1 = 0.6 apart over a 4 x 4 square: several lines, each
    // hundreds of pixels long.
    EXPECT_GT(inside, 2000);
}

TEST_P(StreamlineModes, ClickOutsideTheGridFallsBackToRandomSeedsAndSaysSo) {
    auto form = UniformFlowForm(GetParam());
    form->Model().SetClickSeed(600, 10);  // right of the square grid, which ends at x = 518
    const QImage clicked = form->ComposeRawFrame(true);
    QImage background = WhiteImage(clicked.width(), clicked.height());
    form->DrawBackground(background);
    const QRect notice = NoticeRect(form->FrameRequest(true), QString::fromLatin1(kNoStreamlineAtClickText));
    int streamlinePixels = 0, noticePixels = 0;
    for (int y = 0; y < clicked.height(); ++y)
        for (int x = 0; x < clicked.width(); ++x) {
            if (!IsDark(clicked, x, y) || IsDark(background, x, y)) continue;
            (notice.contains(x, y) ? noticePixels : streamlinePixels) += 1;
        }
    EXPECT_GT(streamlinePixels, 1000);  // the streamlines of random seeds
    EXPECT_GT(noticePixels, 100);       // and the notice over them

    form->Model().SetClickSeed(200, 200);
    const QImage seeded = form->ComposeRawFrame(true);
    // The clicked grid point lies on the first streamline.
    const TVector3 seed = MatTransform(form->Model().GridToFrame(),
                                       GridPoint(form->Model().Grid(), 200 * 40 / 518, 200 * 40 / 518));
    EXPECT_TRUE(IsDark(seeded, RoundToInt(seed.x), RoundToInt(seed.y)));
}

TEST_P(StreamlineModes, ACtrlClickThatStartsNothingSaysSoInTheCaption) {
    auto form = UniformFlowForm(GetParam());
    form->FormMouseDown(Qt::LeftButton, Qt::ControlModifier, 600, 10);  // right of the grid
    EXPECT_EQ(form->windowTitle(), QString::fromLatin1(kNoStreamlineAtClickText));
    // A click on the grid says nothing of the kind.
    form->setWindowTitle(QString());
    form->FormMouseDown(Qt::LeftButton, Qt::ControlModifier, 200, 200);
    EXPECT_EQ(form->windowTitle(), QString());
}

INSTANTIATE_TEST_SUITE_P(Display, StreamlineModes,
                         ::testing::Values(TDisplayMode::Euler, TDisplayMode::RungeKutta),
                         [](const auto& info) {
                             return info.param == TDisplayMode::Euler ? "Euler" : "RungeKutta";
                         });

}  // namespace
