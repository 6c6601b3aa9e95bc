// A complete Runge-Kutta streamline frame of the visualisation window: the
// background, the evenly spaced placement from a random seed and the drawing
// of every streamline, composed at 2 x 2 supersampling (1228 x 1036 frame
// pixels for a 614 x 518 window) over a 1024 x 512 double gyre with dSep at
// 1/100 of the domain width and dt = dSep / 8.
//
// Every composition draws a fresh random seed, as every paint of the window
// does, so the time is an average over seeds.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <memory>
#include <vector>

#include "dataset/vis.h"
#include "streamlines/ess.h"
#include "tools/fields.h"
#include "ui/frame.h"
#include "ui/streamlinedisplay.h"
#include "ui/visform.h"

namespace {

constexpr QSize kStreamlineWindow(614, 518);
constexpr int32_t kGyreDimX = 1024;
constexpr int32_t kGyreDimY = 512;
constexpr float kGyreWidth = 2.0f;  // the double gyre's domain is [0, 2] x [0, 1]
constexpr float kDSepPerWidth = 1.0f / 100.0f;
constexpr float kStepsPerDSep = 8.0f;

const TFieldData& WideGyre() {
    static const TFieldData data = [] {
        TFieldOptions options;
        options.Kind = TFieldKind::DoubleGyre;
        options.DimX = kGyreDimX;
        options.DimY = kGyreDimY;
        options.Timesteps = 1;
        options.AdditionalFields = 1;
        return LoadField(options, 0);
    }();
    return data;
}

std::unique_ptr<TQuorvelForm> RungeKuttaForm() {
    auto form = std::make_unique<TQuorvelForm>();
    form->SetRenderSize(kStreamlineWindow);
    form->SetGrid(WideGyre().Grid);
    form->UpdateDataSet(WideGyre().Data);
    form->FDSep = kGyreWidth * kDSepPerWidth;
    form->FDt = form->FDSep / kStepsPerDSep;
    form->Enable1Click();
    form->N2x2SSAntialiasing1Click();
    form->RungeKuttaIntegration1Click();
    return form;
}

void RungeKuttaFrame(benchmark::State& state) {
    auto form = RungeKuttaForm();
    QSize size;
    for (auto _ : state) {
        QImage frame = form->ComposeRawFrame();
        size = frame.size();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(std::to_string(size.width()) + "x" + std::to_string(size.height()) + " frame");
}
BENCHMARK(RungeKuttaFrame)->Unit(benchmark::kMillisecond);

// The parts of that frame on their own: the background layer, and the
// drawing of one fixed placement (the engine run outside the timed part).
void RungeKuttaFrameBackground(benchmark::State& state) {
    auto form = RungeKuttaForm();
    QImage frame = NewFrame(form->OuterSize() * form->SuperSampleFactor());
    for (auto _ : state) {
        form->DrawBackground(frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(RungeKuttaFrameBackground)->Unit(benchmark::kMillisecond);

void RungeKuttaFrameDrawing(benchmark::State& state) {
    auto form = RungeKuttaForm();
    const int factor = form->SuperSampleFactor();
    QImage frame = NewFrame(form->OuterSize() * factor);
    const TMatrix3 toFrame = form->GridToFrame();
    const TFieldData& gyre = WideGyre();
    TRungeKutta2Integrator engine(gyre.Grid, gyre.Data, MakePoint(0, 0),
                                  MakePoint(kGyreDimX - 1, kGyreDimY - 1), form->FDt, form->FDSep,
                                  form->FDTest);
    const int32_t seedI = kGyreDimX * 37 / 100, seedJ = kGyreDimY * 41 / 100;
    engine.ComputeStreamlines({seedI, seedJ, GridPoint(gyre.Grid, seedI, seedJ)});
    std::size_t samples = 0;
    for (std::size_t n = 0; n < engine.StreamlineCount(); ++n)
        samples += engine.Streamline(n).size();
    // As the display draws: straight into the frame, QPainter for the rest.
    const uint32_t bgr = ColorToBGR(form->FStreamlineColor);
    for (auto _ : state) {
        std::vector<std::size_t> painted;
        for (std::size_t n = 0; n < engine.StreamlineCount(); ++n)
            if (!DrawWideStreamline(frame, toFrame, engine.Streamline(n), bgr))
                painted.push_back(n);
        if (painted.empty()) continue;
        QPainter canvas(&frame);
        canvas.setRenderHint(QPainter::Antialiasing, false);
        canvas.setPen(QPen(Qt::black, factor, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        canvas.setBrush(Qt::black);
        for (const std::size_t n : painted)
            DrawStreamline(canvas, toFrame, engine.Streamline(n), false, form->FGlyphSize);
    }
    state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(RungeKuttaFrameDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
