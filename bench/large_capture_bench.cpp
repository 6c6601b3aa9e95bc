// A capture of a large series against the reading of its timesteps: the
// 20 timesteps of a 4096 x 2048 double gyre with three additional fields,
// read one after the other, and written as arrow-plot frames over the
// background by `quorvel capture` (BMP and PNG). Capture loads, composes and
// writes on several threads, so its real time is the figure to compare with
// the reading's.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <sstream>
#include <string>

#include "tools/fields.h"
#include "ui/commandline.h"
#include "ui/datasourcefile.h"

namespace {

constexpr int32_t kDimX = 4096;
constexpr int32_t kDimY = 2048;
constexpr int32_t kTimesteps = 20;

// Named after the process as well: timestep files another run left behind
// would join the series.
std::filesystem::path ScratchFolder() {
    return std::filesystem::temp_directory_path() /
           ("quorvel-bench-capture-series-" + std::to_string(QCoreApplication::applicationPid()));
}

// The data set's grid file, written once into a folder of its own, removed
// when the run ends.
const std::string& SeriesPath() {
    static const std::string grid = [] {
        std::filesystem::remove_all(ScratchFolder());
        std::filesystem::create_directories(ScratchFolder());
        TFieldOptions options;
        options.Kind = TFieldKind::DoubleGyre;
        options.DimX = kDimX;
        options.DimY = kDimY;
        options.Timesteps = kTimesteps;
        options.AdditionalFields = 3;
        return WriteDataSet(options, (ScratchFolder() / "gyre").string());
    }();
    return grid;
}

void ReadLargeSeries(benchmark::State& state) {
    const auto source = OpenDataSourceFile(QString::fromStdString(SeriesPath()), false, false, {});
    for (auto _ : state)
        for (std::size_t t = 0; t < source->TimestepCount(); ++t)
            benchmark::DoNotOptimize(source->LoadTimestep(t).Values());
    state.SetLabel(std::to_string(kTimesteps) + " timesteps of 4096 x 2048");
}
BENCHMARK(ReadLargeSeries)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// range(0): 0 for BMP frames, 1 for PNG frames.
void CaptureLargeSeries(benchmark::State& state) {
    const bool png = state.range(0) == 1;
    QStringList arguments{QStringLiteral("capture"), QString::fromStdString(SeriesPath()),
                          QStringLiteral("-o"),
                          QString::fromStdString((ScratchFolder() / "frames").string()),
                          QStringLiteral("--mode"), QStringLiteral("arrows"),
                          QStringLiteral("--background")};
    if (png) arguments << QStringLiteral("--png");
    const TCommandLine command = ParseCommandLine(arguments);
    for (auto _ : state) {
        std::ostringstream progress;
        benchmark::DoNotOptimize(CaptureFrames(command, progress));
    }
    state.SetLabel(png ? "20 arrow frames, PNG" : "20 arrow frames, BMP");
}
BENCHMARK(CaptureLargeSeries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(ScratchFolder());
    return 0;
}
