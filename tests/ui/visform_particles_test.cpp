// Pathlines and streaklines in a window: each Ctrl-click adds a seed, the
// lines grow with the timestep the window shows, and Clear Particle Seeds
// removes them.

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <vector>

#include "tests/ui/visform_fixture.h"
#include "ui/visform.h"

namespace {

using namespace visform_test;

constexpr int32_t kTimesteps = 5;  // at t = 0, 1, ..., 4

// A flow of one grid unit per time unit to the right over [0, 10] x [0, 5].
struct TSteadyStream {
    TSteadyStream() {
        Grid = RectilinearGrid(11, 6, 0.0f, 1.0f, 0.0f, 1.0f);
        Data = UniformData(Grid, {1.0f, 0.0f, 0.0f, 0.0f});
        auto series = std::make_shared<TTimeSeries>();
        for (int32_t k = 0; k < kTimesteps; ++k) series->Times.push_back(k);
        series->Load = [data = Data](std::size_t) { return data; };
        Series = series;
    }
    TGridData Grid;
    TDataSet Data;
    std::shared_ptr<const TTimeSeries> Series;
};

std::unique_ptr<TQuorvelForm> ParticleForm(const TSteadyStream& stream, const char* mode) {
    auto form = MakeForm();
    form->SetGrid(stream.Grid);
    form->SetTimeSeries(stream.Series);
    form->UpdateDataSet(stream.Data, 0);
    Part(*form, mode)->trigger();
    return form;
}

// The window pixel of grid position p.
QPoint WindowPixel(const TQuorvelForm& form, TVector2 p) {
    const TVector3 w = MatTransform(MatInverse(form.Model().WindowToGrid()), Vector3(p.x, p.y, 1.0f));
    return {static_cast<int>(w.x), static_cast<int>(w.y)};
}

int DarkPixelsInRow(const QImage& frame, int y, int fromX, int toX) {
    int dark = 0;
    for (int x = fromX; x <= toX; ++x) dark += IsDark(frame, x, y) ? 1 : 0;
    return dark;
}

class VisFormParticles : public ::testing::TestWithParam<const char*> {};

TEST_P(VisFormParticles, ACtrlClickSeedsLinesThatGrowWithTheTimestep) {
    const TSteadyStream stream;
    auto form = ParticleForm(stream, GetParam());
    const QPoint seed = WindowPixel(*form, {2.0f, 2.5f});
    form->FormMouseDown(Qt::LeftButton, Qt::ControlModifier, seed.x(), seed.y());
    // At the release the particle has not moved yet: only the seed's ring.
    const int row = seed.y();
    const int toX = WindowPixel(*form, {5.0f, 2.5f}).x();
    const int furtherX = WindowPixel(*form, {8.0f, 2.5f}).x();
    EXPECT_GT(DarkPixelsInRow(form->Frame(), row, seed.x() - 4, seed.x() + 4), 0);
    EXPECT_EQ(DarkPixelsInRow(form->Frame(), row, seed.x() + 5, furtherX), 0);
    // Three time units later the line runs from x = 2 to x = 5.
    form->UpdateDataSet(stream.Data, 3);
    const QImage three = form->Frame();
    EXPECT_GE(DarkPixelsInRow(three, row, seed.x() + 2, toX - 2), toX - seed.x() - 4);
    EXPECT_EQ(DarkPixelsInRow(three, row, toX + 3, furtherX), 0);
    // A second seed, a second line.
    const QPoint second = WindowPixel(*form, {2.0f, 1.0f});
    form->FormMouseDown(Qt::LeftButton, Qt::ControlModifier, second.x(), second.y());
    EXPECT_GT(DarkPixelsInRow(form->Frame(), second.y(), second.x() + 2, toX - 2), 0);
    form->ClearParticleSeeds1Click();
    EXPECT_EQ(CountPixels(form->Frame(), [](TRgb c) { return c == kBlack; }), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, VisFormParticles, ::testing::Values("Pathlines1", "Streaklines1"),
                         [](const auto& info) { return info.index == 0 ? "Pathlines" : "Streaklines"; });

}  // namespace
