// A capture of a 48-timestep 1024 x 512 series with one job and with eight:
// every iteration writes the whole series (Runge-Kutta streamlines over the
// background in a 1024 x 512 view) into a scratch folder, so the items per
// second are the frames per second of the capture.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QString>
#include <QStringList>

#include <filesystem>
#include <sstream>
#include <string>

#include "tools/fields.h"
#include "ui/commandline.h"

namespace {

constexpr int32_t kTimesteps = 48;

// Of this process alone: runs of other builds may share the machine.
std::filesystem::path ScratchFolder() {
    return std::filesystem::temp_directory_path() / ("quorvel_capture_bench_" + std::to_string(::getpid()));
}

const std::string& SeriesPath() {
    static const std::string grid = [] {
        std::filesystem::create_directories(ScratchFolder());
        TFieldOptions options;
        options.DimX = 1024;
        options.DimY = 512;
        options.Timesteps = kTimesteps;
        return WriteDataSet(options, (ScratchFolder() / "gyre").string());
    }();
    return grid;
}

// range(0): the jobs.
void CaptureSeries(benchmark::State& state) {
    const QString frames = QString::fromStdString((ScratchFolder() / "frames").string());
    const TCommandLine command = ParseCommandLine(
        {"capture", QString::fromStdString(SeriesPath()), "-o", frames, "--mode", "rk", "--background", "--size",
         "1024x512", "--jobs", QString::number(state.range(0))});
    for (auto _ : state) {
        std::ostringstream progress;
        benchmark::DoNotOptimize(CaptureFrames(command, progress));
    }
    state.SetItemsProcessed(state.iterations() * kTimesteps);
    state.SetLabel("frames/s = items/s");
}

// The series takes 300 MB: it goes when the benchmarks end.
const struct TScratchCleanup {
    ~TScratchCleanup() {
        std::error_code ignored;
        std::filesystem::remove_all(ScratchFolder(), ignored);
    }
} kScratchCleanup;
BENCHMARK(CaptureSeries)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
