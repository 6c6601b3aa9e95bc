// A capture of a 48-timestep 1024 x 512 series with one job and with eight,
// as BMP and as PNG frames: every iteration writes the whole series
// (Runge-Kutta streamlines over the background in a 1024 x 512 view) into a
// scratch folder, so the items per second are the frames per second of the
// capture. Beside it, the encoding of one such frame as a single PNG and as
// a frame of a series.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <sstream>
#include <string>

#include "tools/fields.h"
#include "ui/capture.h"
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

QString FramesFolder() { return QString::fromStdString((ScratchFolder() / "frames").string()); }

QStringList CaptureArguments(int jobs) {
    return {"capture", QString::fromStdString(SeriesPath()), "-o", FramesFolder(), "--mode", "rk", "--background",
            "--size", "1024x512", "--jobs", QString::number(jobs)};
}

// range(0): the jobs; range(1): 1 for PNG frames, 0 for BMP.
void CaptureSeries(benchmark::State& state) {
    QStringList arguments = CaptureArguments(static_cast<int>(state.range(0)));
    if (state.range(1) == 1) arguments << "--png";
    const TCommandLine command = ParseCommandLine(arguments);
    for (auto _ : state) {
        std::ostringstream progress;
        benchmark::DoNotOptimize(CaptureFrames(command, progress));
    }
    state.SetItemsProcessed(state.iterations() * kTimesteps);
    state.SetLabel(state.range(1) == 1 ? "PNG, frames/s = items/s" : "BMP, frames/s = items/s");
}

// range(0): 1 for a frame of a series, 0 for a single frame.
void EncodePngFrame(benchmark::State& state) {
    static const QImage frame = [] {
        std::ostringstream progress;
        CaptureFrames(ParseCommandLine(CaptureArguments(1) << "--timesteps" << "0:1"), progress);
        return QImage(FramesFolder() + "/video00.bmp").convertToFormat(QImage::Format_BGR888);
    }();
    const TFrameEncoding encoding = state.range(0) == 1 ? TFrameEncoding::Series : TFrameEncoding::Single;
    qsizetype bytes = 0;
    for (auto _ : state) bytes = EncodeFrame(frame, QStringLiteral("frame.png"), encoding).size();
    state.SetLabel((encoding == TFrameEncoding::Series ? "series, " : "single, ") + std::to_string(bytes) +
                   " bytes");
}

// The series takes 300 MB: it goes when the benchmarks end.
const struct TScratchCleanup {
    ~TScratchCleanup() {
        std::error_code ignored;
        std::filesystem::remove_all(ScratchFolder(), ignored);
    }
} kScratchCleanup;
BENCHMARK(CaptureSeries)
    ->ArgsProduct({{1, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(EncodePngFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
