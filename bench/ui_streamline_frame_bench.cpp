// A complete Runge-Kutta streamline frame of the visualisation window: the
// background, the evenly spaced placement from a random seed and the drawing
// of every streamline, composed at 2 x 2 supersampling (1228 x 1036 frame
// pixels for a 614 x 518 window) over a double gyre with dSep at 1/100 of
// the domain width and dt = dSep / 8. The gyre is sampled by 1024 x 512 or
// 4096 x 2048 grid points, on an axis-aligned grid or a gently curved one.
// The request carries what the window keeps from frame to frame: the grid's
// survey (its axes or cells, and the cell raster of the view), the
// placement memory and, where asked, the background layer.
//
// Every composition draws a fresh random seed, as every paint of the window
// does, so the time is an average over seeds.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPen>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "dataset/vis.h"
#include "streamlines/ess.h"
#include "tools/fields.h"
#include "render/frame.h"
#include "render/framerenderer.h"
#include "render/keptbackground.h"
#include "render/streamlinedisplay.h"
#include "view/framerequest.h"

namespace {

constexpr QSize kStreamlineWindow(614, 518);
constexpr int32_t kGyreDimX = 1024;
constexpr int32_t kGyreDimY = 512;
constexpr float kGyreWidth = 2.0f;  // the double gyre's domain is [0, 2] x [0, 1]
constexpr float kDSepPerWidth = 1.0f / 100.0f;
constexpr float kStepsPerDSep = 8.0f;

TFieldData MakeGyre(int32_t dimX, bool curvilinear) {
    TFieldOptions options;
    options.Kind = TFieldKind::DoubleGyre;
    options.DimX = dimX;
    options.DimY = dimX / 2;
    options.Curvilinear = curvilinear;
    options.Timesteps = 1;
    options.AdditionalFields = 1;
    return LoadField(options, 0);
}

// The gently curved 1024 x 512 gyre.
const TFieldData& WideGyre() {
    static const TFieldData data = MakeGyre(kGyreDimX, true);
    return data;
}

TFrameRequest RungeKuttaRequest(const TFieldData& gyre = WideGyre()) {
    TFrameRequest request;
    request.Grid = gyre.Grid;
    request.Data = gyre.Data;
    request.Survey = SurveyGrid(gyre.Grid);
    request.GridSet = true;
    request.SuperSampleFactor = 2;
    request.View.PlaceGrid(request.Grid);
    request.View.Fit(kStreamlineWindow.width(), kStreamlineWindow.height(),
                     request.SuperSampleFactor);
    request.Ranges.Update(request.Grid, request.Data);
    // The window works the colour scale out once per timestep.
    request.BackgroundScale = BackgroundRange(request.Grid, request.Data, request.Settings.BackgroundField);
    TFrameSettings& settings = request.Settings;
    settings.DSep = kGyreWidth * kDSepPerWidth;
    settings.Dt = settings.DSep / kStepsPerDSep;
    settings.Background = true;
    settings.Mode = TDisplayMode::RungeKutta;
    return request;
}

QSize RawFrameSize(const TFrameRequest& request) {
    return QSize(request.View.FWidth, request.View.FHeight) * request.SuperSampleFactor;
}

// range(0): the gyre's grid width (1024 or 4096); range(1): 0 axis-aligned,
// 1 curved; range(2): 1 with the window's kept background layer (a repaint
// of the timestep shown), 0 without (the first frame of a timestep).
void RungeKuttaFrame(benchmark::State& state) {
    static std::map<std::pair<int64_t, int64_t>, TFieldData> gyres;
    const auto key = std::make_pair(state.range(0), state.range(1));
    if (!gyres.contains(key)) gyres.emplace(key, MakeGyre(static_cast<int32_t>(key.first), key.second != 0));
    const TFrameRequest request = RungeKuttaRequest(gyres.at(key));
    // A window's caches: placement memory, and the background layer when asked for.
    TFrameCaches caches{.PlacementMemory = std::make_shared<TPlacementMemoryPool>()};
    if (state.range(2) != 0) caches.KeptBackground = std::make_shared<TKeptBackground>();
    // The window's first frame of a grid builds what it keeps (the cells of
    // a curved grid, the cell raster of the view); the frames after it are
    // timed.
    (void)TFrameRenderer(request, caches).ComposeRaw();
    QSize size;
    for (auto _ : state) {
        QImage frame = TFrameRenderer(request, caches).ComposeRaw();
        size = frame.size();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(std::to_string(size.width()) + "x" + std::to_string(size.height()) + " frame");
}
BENCHMARK(RungeKuttaFrame)->ArgsProduct({{1024, 4096}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// The parts of that frame on their own: the background layer, and the
// drawing of one fixed placement (the engine run outside the timed part).
void RungeKuttaFrameBackground(benchmark::State& state) {
    const TFrameRequest request = RungeKuttaRequest();
    QImage frame = NewFrame(RawFrameSize(request));
    for (auto _ : state) {
        TFrameRenderer(request).DrawBackground(frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(RungeKuttaFrameBackground)->Unit(benchmark::kMillisecond);

void RungeKuttaFrameDrawing(benchmark::State& state) {
    const TFrameRequest request = RungeKuttaRequest();
    const TFrameSettings& settings = request.Settings;
    const int factor = request.SuperSampleFactor;
    QImage frame = NewFrame(RawFrameSize(request));
    const TMatrix3 toFrame = request.View.GridToFrame();
    const TFieldData& gyre = WideGyre();
    TRungeKutta2Integrator engine(gyre.Grid, gyre.Data, MakePoint(0, 0),
                                  MakePoint(kGyreDimX - 1, kGyreDimY - 1), settings.Dt,
                                  settings.DSep, settings.DTest);
    const int32_t seedI = kGyreDimX * 37 / 100, seedJ = kGyreDimY * 41 / 100;
    engine.ComputeStreamlines({seedI, seedJ, GridPoint(gyre.Grid, seedI, seedJ)});
    std::size_t samples = 0;
    for (std::size_t n = 0; n < engine.StreamlineCount(); ++n)
        samples += engine.Streamline(n).size();
    // As the display draws: straight into the frame, QPainter for the rest.
    const uint32_t bgr = ColorToBGR(settings.StreamlineColor);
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
            DrawStreamline(canvas, toFrame, engine.Streamline(n), false, settings.GlyphSize);
    }
    state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(RungeKuttaFrameDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
