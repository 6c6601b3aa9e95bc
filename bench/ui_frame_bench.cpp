// Frame composition cost of the visualisation window: an arrow-plot frame
// with the background enabled over a 512 x 512 double gyre, at the window's
// size and supersampled, and the background layer alone per pixel, on the
// rectilinear gyre (index maps), the gently bent and the turned gyre (cell
// raster), blocky and smooth; and the first frame of the bent gyre at
// 4096 x 2048, its grid surveyed anew, as `quorvel render` draws it.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "dataset/vis.h"
#include "tools/fields.h"
#include "render/frame.h"
#include "render/framerenderer.h"
#include "view/framerequest.h"
#include "view/suitedparameters.h"
#include "view/viewstate.h"

namespace {

constexpr QSize kWindow(614, 518);
constexpr int32_t kGridSide = 512;

enum TGyreGrid : int64_t { kRectilinear = 0, kBent = 1, kTurned = 2 };
const char* const kGyreNames[] = {"rectilinear", "bent", "turned 30"};

struct TSurveyedField {
    TFieldData Field;
    std::shared_ptr<const TGridSurvey> Survey;
};

const TSurveyedField& GyreData(int64_t grid = kBent) {
    static const std::vector<TSurveyedField> data = [] {
        std::vector<TSurveyedField> built;
        for (int64_t choice : {kRectilinear, kBent, kTurned}) {
            TFieldOptions options;
            options.Kind = TFieldKind::DoubleGyre;
            options.DimX = kGridSide;
            options.DimY = kGridSide;
            options.Timesteps = 1;
            options.AdditionalFields = 1;
            options.Curvilinear = choice == kBent;
            options.RotateDegrees = choice == kTurned ? 30.0f : 0.0f;
            TFieldData field = LoadField(options, 0);
            auto survey = SurveyGrid(field.Grid);
            built.push_back({std::move(field), std::move(survey)});
        }
        return built;
    }();
    return data[static_cast<std::size_t>(grid)];
}

TFrameRequest ArrowPlotRequest(bool superSample, int64_t grid = kBent, bool smooth = false) {
    TFrameRequest request;
    request.Grid = GyreData(grid).Field.Grid;
    request.Data = GyreData(grid).Field.Data;
    request.Survey = GyreData(grid).Survey;
    request.Settings.SmoothBackground = smooth;
    request.GridSet = true;
    request.SuperSampleFactor = superSample ? 2 : 1;
    request.View.PlaceGrid(request.Grid);
    request.View.Fit(kWindow.width(), kWindow.height(), request.SuperSampleFactor);
    request.Ranges.Update(request.Grid, request.Data);
    request.Settings.Background = true;
    request.Settings.Mode = TDisplayMode::ArrowPlot;
    return request;
}

// range(0): 1 for the window's size, 2 for 2 x 2 supersampling.
void ArrowPlotFrame(benchmark::State& state) {
    const bool superSample = state.range(0) == 2;
    const TFrameRequest request = ArrowPlotRequest(superSample);
    for (auto _ : state) {
        QImage frame = TFrameRenderer(request).Compose();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(superSample ? "1228x1036 reduced to 614x518" : "614x518");
}
BENCHMARK(ArrowPlotFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// range(0): 1 or 2 (supersampled); range(1): the grid; range(2): 1 for
// smooth; range(3): 1 when the view moves by a pixel from frame to frame,
// so that a grid drawn through its cells needs a new cell raster every
// frame (0: the same view, as in playback, which reuses the raster).
void BackgroundPerPixel(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    const TFrameRequest request = ArrowPlotRequest(factor == 2, state.range(1), state.range(2) == 1);
    TFrameRequest moved = request;
    moved.View.PanByPixels(1, 0);
    const bool moving = state.range(3) == 1;
    QImage frame = NewFrame(kWindow * factor);
    bool odd = false;
    for (auto _ : state) {
        TFrameRenderer(moving && odd ? moved : request).DrawBackground(frame);
        odd = !odd;
        benchmark::DoNotOptimize(frame.constBits());
    }
    const double pixels = static_cast<double>(frame.width()) * frame.height();
    state.counters["per_pixel"] =
        benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate |
                                       benchmark::Counter::kInvert);
    state.SetLabel(std::string(kGyreNames[state.range(1)]) + (state.range(2) == 1 ? ", smooth" : "") +
                   (moving ? ", moving view" : ""));
}
BENCHMARK(BackgroundPerPixel)
    ->ArgsProduct({{1, 2}, {kRectilinear, kBent, kTurned}, {0}, {0, 1}})
    ->Args({1, kTurned, 1, 1})
    ->Args({1, kRectilinear, 1, 1})
    ->Unit(benchmark::kMillisecond);

// range(0): the display mode, arrows or Runge-Kutta streamlines, over the
// background. Each frame surveys the grid anew (its cells, the bucket index
// the streamlines' seeds are looked up in, the cell raster), as the first
// frame of a newly opened data set does; the survey's workers make the
// real time the one to read.
void LargeCurvedFirstFrame(benchmark::State& state) {
    static const TFieldData field = [] {
        TFieldOptions options;
        options.DimX = 4096;
        options.DimY = 2048;
        options.Timesteps = 1;
        return LoadField(options, 0);
    }();
    TFrameRequest request;
    request.Grid = field.Grid;
    request.Data = field.Data;
    request.GridSet = true;
    request.View.PlaceGrid(request.Grid);
    request.View.Fit(kWindow.width(), kWindow.height(), 1);
    request.Ranges.Update(request.Grid, request.Data);
    request.Settings.Background = true;
    request.Settings.Mode = static_cast<TDisplayMode>(state.range(0));
    SuitParametersToView(request.Settings, GridBoundsOf(request.Grid), kWindow.width(), kWindow.height());
    for (auto _ : state) {
        request.Survey = SurveyGrid(request.Grid);
        QImage frame = TFrameRenderer(request).Compose();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(request.Settings.Mode == TDisplayMode::RungeKutta ? "4096 x 2048 bent, Runge-Kutta"
                                                                     : "4096 x 2048 bent, arrows");
}
BENCHMARK(LargeCurvedFirstFrame)
    ->Arg(static_cast<int64_t>(TDisplayMode::ArrowPlot))
    ->Arg(static_cast<int64_t>(TDisplayMode::RungeKutta))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void Reduction(benchmark::State& state) {
    QImage raw = NewFrame(kWindow * 2);
    for (auto _ : state) {
        QImage reduced = ReduceFrame2x2(raw);
        benchmark::DoNotOptimize(reduced.constBits());
    }
}
BENCHMARK(Reduction)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
