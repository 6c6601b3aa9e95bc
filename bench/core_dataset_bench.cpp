// Loading a large timestep against a plain read of the same file, and the
// per-call cost of the two kernels every drawing and integration step uses.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "dataset/vis.h"
#include "tools/fields.h"

namespace {

// Times two ways of bringing the same temporary file into memory, through LoadDataSet and through
// bare read calls, so that the gap between the two rates shows what the loader adds. The file is
// created on the first request and shared by both benchmarks, before their timed loops start. Two
// further benchmarks time single calls: InterpolateVector over a ring of probes on a small field
// held in memory, and MatTransform on one point.
constexpr int32_t kLargeSide = 2048;
constexpr int32_t kLargeFields = 2;

// Three velocity values and two further fields make 20 bytes per grid point: 2048 * 2048 * 20 =
// 83886080 bytes.
const TGridHeader kLargeGrid{kLargeSide, kLargeSide, 1, kLargeFields, 1, 0.1f};

// An 80 MB timestep file written once per run.
const std::string& LargeTimestepFile() {
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() / "quorvel-bench-large.dat").string();
        std::vector<float> values(static_cast<std::size_t>(TimestepFileSize(kLargeGrid) / 4));
        for (std::size_t index = 0; index < values.size(); ++index) values[index] = static_cast<float>(index % 977);
        WriteFile(file, EncodeValues(values));
        return file;
    }();
    return path;
}

void BM_LoadDataSet(benchmark::State& state) {
    const std::string& path = LargeTimestepFile();
    for (auto _ : state) {
        TDataSet data = LoadDataSet(path, kLargeGrid, false, false);
        benchmark::DoNotOptimize(data.Values());
    }
    state.SetBytesProcessed(state.iterations() * TimestepFileSize(kLargeGrid));
}
BENCHMARK(BM_LoadDataSet)->Unit(benchmark::kMillisecond);

// The floor: open, one read into a fresh buffer, close.
void BM_PlainRead(benchmark::State& state) {
    const std::string& path = LargeTimestepFile();
    const auto size = static_cast<std::size_t>(TimestepFileSize(kLargeGrid));
    for (auto _ : state) {
        // new char[size] leaves the buffer uninitialised; make_unique would zero it first and add
        // that to the floor.
        std::unique_ptr<char[]> buffer(new char[size]);
        const int descriptor = ::open(path.c_str(), O_RDONLY);
        std::size_t done = 0;
        // A read may return fewer bytes than asked for, so the next one continues at done; zero or
        // a negative result ends the loop.
        while (done < size) {
            const ssize_t got = ::read(descriptor, buffer.get() + done, size - done);
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        ::close(descriptor);
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(state.iterations() * TimestepFileSize(kLargeGrid));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

struct TGyre {
    TGridData grid;
    TDataSet data;
    TGyre() {
        TFieldOptions options;
        options.DimX = 256;
        options.DimY = 128;
        options.Timesteps = 1;
        TFieldData field = LoadField(options, 0);
        grid = std::move(field.Grid);
        data = std::move(field.Data);
    }
};

void BM_InterpolateVector(benchmark::State& state) {
    static const TGyre gyre;
    // Positions spread over many cells, each with its own base point.
    std::vector<std::pair<TPoint, TVector2>> probes;
    // Steps of 7 and 5 give 18 * 51 = 918 probes, and the bounds keep i + 1 and j + 1 inside the
    // 256 x 128 grid.
    for (int32_t j = 1; j < 127; j += 7)
        for (int32_t i = 1; i < 255; i += 5) {
            const TVector3 corner = GridPoint(gyre.grid, i, j);
            const TVector3 next = GridPoint(gyre.grid, i + 1, j + 1);
            probes.push_back({MakePoint(i, j), Vector2((corner.x + next.x) / 2, (corner.y + next.y) / 2)});
        }
    std::size_t index = 0;
    for (auto _ : state) {
        const auto& [cell, position] = probes[index];
        benchmark::DoNotOptimize(
            InterpolateVector(gyre.grid, gyre.data, cell.x, cell.x + 1, cell.y, cell.y + 1, position));
        // Wraps by comparison, which keeps an integer division out of the timed loop.
        index = index + 1 == probes.size() ? 0 : index + 1;
    }
}
BENCHMARK(BM_InterpolateVector);

void BM_MatTransform(benchmark::State& state) {
    const TMatrix3 m = MatMultiply(MatScale(Vector2(307.0f, 307.0f)), MatTranslate(Vector2(-0.25f, -0.5f)));
    TVector3 point = Vector3(0.5f, 0.25f, 1.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(point = MatTransform(m, point));
        // The result overwrote the input; without this reset x and y would be scaled by 307 again
        // on each pass and soon overflow.
        point.x = 0.5f;
        point.y = 0.25f;
    }
}
BENCHMARK(BM_MatTransform);

}  // namespace
