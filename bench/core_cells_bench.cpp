// Cost of the cell raster per pixel on curvilinear 512 x 512 grids at the
// window's size and supersampled, with and without cell coordinates, and of
// the per-step walk and the bucket location a streamline engine would use.

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <random>
#include <vector>

#include "bench/large_bent_gyre.h"
#include "dataset/cellraster.h"
#include "tools/fields.h"

namespace {

constexpr int32_t kGridSide = 512;
constexpr int32_t kWindowWidth = 614, kWindowHeight = 518;

enum TGridChoice : int64_t { kRotatedGyre = 0, kAnnulus = 1, kChannel = 2 };

const TGridCells& Cells(int64_t choice) {
    static const std::deque<TGridCells> cells = [] {
        std::deque<TGridCells> built;  // built in place: cells do not move
        for (TFieldKind kind : {TFieldKind::DoubleGyre, TFieldKind::Annulus, TFieldKind::Channel}) {
            TFieldOptions options;
            options.Kind = kind;
            options.DimX = kGridSide;
            options.DimY = kGridSide;
            options.Timesteps = 1;
            options.RotateDegrees = kind == TFieldKind::DoubleGyre ? 30.0f : 0.0f;
            built.emplace_back(LoadField(options, 0).Grid);
        }
        return built;
    }();
    return cells[static_cast<std::size_t>(choice)];
}

const char* const kGridNames[] = {"rotated gyre", "annulus", "channel"};

// The grid's box fitted into the frame with a margin, y up.
TMatrix3 FitToFrame(const TGridCells& cells, int32_t width, int32_t height) {
    float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (int32_t j = 0; j <= cells.CellsJ(); ++j)
        for (int32_t i = 0; i <= cells.CellsI(); ++i) {
            const TVector2 p = cells.Point(i, j);
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    const float scale = 0.95f * std::min(width / (x1 - x0), height / (y1 - y0));
    TMatrix3 m = MatScale(Vector2(scale, -scale));
    m.m[0][2] = (width - scale * (x1 + x0)) / 2;
    m.m[1][2] = (height + scale * (y1 + y0)) / 2;
    return m;
}

// range(0): grid; range(1): 1 for the window's size, 2 for 2 x 2 supersampling;
// range(2): 1 to compute cell coordinates too.
void RasterPerPixel(benchmark::State& state) {
    const TGridCells& cells = Cells(state.range(0));
    const int32_t width = kWindowWidth * static_cast<int32_t>(state.range(1));
    const int32_t height = kWindowHeight * static_cast<int32_t>(state.range(1));
    const TMatrix3 toFrame = FitToFrame(cells, width, height);
    const bool withLocal = state.range(2) == 1;
    TCellRaster raster;
    for (auto _ : state) {
        RasteriseCells(cells, toFrame, width, height, withLocal, raster);
        benchmark::DoNotOptimize(raster.BasePoints.data());
    }
    state.SetLabel(kGridNames[state.range(0)]);
    state.counters["per_pixel"] = benchmark::Counter(
        static_cast<double>(width) * height,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(RasterPerPixel)
    ->ArgsProduct({{kRotatedGyre, kAnnulus, kChannel}, {1, 2}, {0}})
    ->Args({kRotatedGyre, 2, 1})
    ->Args({kAnnulus, 2, 1})
    ->Unit(benchmark::kMillisecond);

// Small steps around circles of the annulus, each walked from the cell of
// the step before, as a streamline engine does.
void WalkPerStep(benchmark::State& state) {
    const TGridCells& cells = Cells(kAnnulus);
    constexpr int kSteps = 100000;
    std::vector<TVector2> path;
    for (int n = 0; n < kSteps; ++n) {
        const double angle = n * 0.001, radius = 0.4 + 0.55 * (n % 1000) / 1000.0;
        path.push_back({static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle))});
    }
    for (auto _ : state) {
        TPoint cell = cells.Locate(path[0]).Cell;
        for (const TVector2& p : path) {
            const TCellWalk walk = cells.Walk(cell, p);
            cell = walk.Cell;
            benchmark::DoNotOptimize(walk.Local);
        }
    }
    state.counters["per_step"] = benchmark::Counter(
        kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(WalkPerStep)->Unit(benchmark::kMillisecond);

void LocatePerPoint(benchmark::State& state) {
    const TGridCells& cells = Cells(state.range(0));
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<TVector2> points;
    for (int n = 0; n < 10000; ++n) {
        const TPoint cell{static_cast<int32_t>(unit(random) * (cells.CellsI() - 1)),
                          static_cast<int32_t>(unit(random) * (cells.CellsJ() - 1))};
        points.push_back(QuadPoint(cells.Quad(cell), {unit(random), unit(random)}));
    }
    for (auto _ : state)
        for (const TVector2& p : points) benchmark::DoNotOptimize(cells.Locate(p));
    state.SetLabel(kGridNames[state.range(0)]);
    state.counters["per_point"] = benchmark::Counter(
        static_cast<double>(points.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(LocatePerPoint)->Arg(kRotatedGyre)->Arg(kAnnulus)->Arg(kChannel)->Unit(benchmark::kMillisecond);

// Building the cells of a grid: once per grid, not per frame; the first
// Locate builds the bucket index, included here.
void BuildCells(benchmark::State& state) {
    const TGridData grid = Cells(state.range(0)).Grid();
    for (auto _ : state) {
        TGridCells cells(grid);
        benchmark::DoNotOptimize(cells.Locate(Vector2(0.5f, 0.5f)));
    }
    state.SetLabel(kGridNames[state.range(0)]);
}
BENCHMARK(BuildCells)->Arg(kRotatedGyre)->Arg(kAnnulus)->Unit(benchmark::kMillisecond);

// The same for the bent 4096 x 2048 gyre that a large curved render surveys:
// range(0) 0 without the bucket index (a frame that only draws cells), 1 with
// it, 2 with the survey of its outline that the first Find of a trace makes.
void BuildLargeCells(benchmark::State& state) {
    const TGridData& grid = LargeBentGyre().Grid;
    bool tiles = false;
    for (auto _ : state) {
        TGridCells cells(grid);
        if (state.range(0) == 1) benchmark::DoNotOptimize(cells.Locate(Vector2(0.5f, 0.5f)));
        if (state.range(0) == 2) tiles = cells.TilesConvexRegion();
        benchmark::DoNotOptimize(&cells);
    }
    const char* const labels[] = {"4096 x 2048 bent", "4096 x 2048 bent, with buckets", "4096 x 2048 bent, with outline"};
    state.SetLabel(labels[state.range(0)]);
    if (state.range(0) == 2) state.counters["tiles_convex_region"] = tiles;
}
BENCHMARK(BuildLargeCells)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
