// Playback rate through the main window: every iteration of PlaybackTick is
// one playback tick (the prefetched 1024 x 512 timestep taken from the
// worker, shared with the window, its frame composed and shown, the next load
// started), so the items per second are the frames per second playback can
// reach. PlaybackTimer plays at the fastest rate from the timer, with the
// event loop running, and counts the timesteps shown: what a user sees. The
// view is one 614 x 518 window in arrow-plot or Runge-Kutta mode over the
// background.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QString>

#include <filesystem>
#include <string>

#include "tools/fields.h"
#include "ui/main.h"
#include "ui/playback.h"
#include "ui/visform.h"

namespace {

constexpr int32_t kDimX = 1024;
constexpr int32_t kDimY = 512;
constexpr int32_t kTimesteps = 6;
constexpr float kGyreWidth = 2.0f;  // the double gyre's domain is [0, 2] x [0, 1]
constexpr float kDSepPerWidth = 1.0f / 100.0f;
constexpr float kStepsPerDSep = 8.0f;

// The data set's grid file, written once into a scratch folder.
const std::string& DataSetPath() {
    static const std::string grid = [] {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / "quorvel_playback_bench";
        std::filesystem::create_directories(folder);
        TFieldOptions options;
        options.Kind = TFieldKind::DoubleGyre;
        options.DimX = kDimX;
        options.DimY = kDimY;
        options.Timesteps = kTimesteps;
        options.AdditionalFields = 1;
        return WriteDataSet(options, (folder / "gyre").string());
    }();
    return grid;
}

// Opens the data set in main with its first window in arrow-plot or
// Runge-Kutta mode.
void OpenView(TForm1& main, bool streamlines) {
    main.show();
    main.OpenGridFile(QString::fromStdString(DataSetPath()), false, false);
    TQuorvelForm& view = *main.ChildForms().at(0);
    view.Enable1Click();
    if (streamlines) {
        view.Model().SetDSep(kGyreWidth * kDSepPerWidth);
        view.Model().SetDt(view.Model().Settings().DSep / kStepsPerDSep);
        view.RungeKuttaIntegration1Click();
    } else {
        view.ArrowPlot1Click();
    }
}

const char* LabelOf(bool streamlines) {
    return streamlines ? "Runge-Kutta, frames/s = items/s" : "arrow plot, frames/s = items/s";
}

// range(0): 0 for the arrow plot, 1 for Runge-Kutta streamlines.
void PlaybackTick(benchmark::State& state) {
    const bool streamlines = state.range(0) == 1;
    TForm1 main;
    OpenView(main, streamlines);
    main.Playback()->Play();
    for (auto _ : state) main.Playback()->Tick();
    main.Playback()->Pause();
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(LabelOf(streamlines));
}
BENCHMARK(PlaybackTick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every iteration runs the event loop until playback shows the next timestep.
void PlaybackTimer(benchmark::State& state) {
    const bool streamlines = state.range(0) == 1;
    TForm1 main;
    OpenView(main, streamlines);
    QEventLoop untilShown;
    // Heard after the windows have drawn the timestep: the main window
    // listens first.
    main.Session().Subscribe([&](TSession::TChange change) {
        if (change == TSession::TChange::Data) untilShown.quit();
    });
    main.Session().SetFramesPerSecond(TSession::kFastestFramesPerSecond);
    main.Playback()->Play();
    for (auto _ : state) untilShown.exec();
    main.Playback()->Pause();
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(LabelOf(streamlines));
}
BENCHMARK(PlaybackTimer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
