// Full evenly spaced placement over the double gyre: one engine, one seed,
// the whole grid as working region, dt = dSep / 8, dTest = 0.5.
//
// Counters: streamlines and samples of one placement, and the time per sample.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <utility>

#include "dataset/vis.h"
#include "streamlines/ess.h"
#include "tools/fields.h"

namespace {

constexpr int32_t kDimX = 1024;
constexpr int32_t kDimY = 512;
constexpr int32_t kTimestep = 2;
constexpr float kDTest = 0.5f;
constexpr float kStepsPerDSep = 8.0f;
// The first seed, as fractions of the domain.
constexpr double kSeedX = 0.37;
constexpr double kSeedY = 0.41;

struct TGyre {
    TGridData Grid;
    TDataSet Data;
    TSeedPoint Seed;
};

const TGyre& Gyre() {
    static const TGyre gyre = [] {
        TFieldOptions options;
        options.Kind = TFieldKind::DoubleGyre;
        options.DimX = kDimX;
        options.DimY = kDimY;
        options.Curvilinear = false;
        TGyre result;
        TFieldData field = LoadField(options, kTimestep);
        result.Grid = std::move(field.Grid);
        result.Data = std::move(field.Data);
        // On the regular grid the nearest grid point lies at the rounded fraction.
        const int32_t i = RoundToInt(kSeedX * (kDimX - 1));
        const int32_t j = RoundToInt(kSeedY * (kDimY - 1));
        result.Seed = {i, j, GridPoint(result.Grid, i, j)};
        return result;
    }();
    return gyre;
}

template <class TEngine>
void Placement(benchmark::State& state) {
    const TGyre& gyre = Gyre();
    const float dSep = 1.0f / static_cast<float>(state.range(0));
    const float dt = dSep / kStepsPerDSep;
    std::size_t streamlines = 0, samples = 0;
    for (auto _ : state) {
        TEngine engine(gyre.Grid, gyre.Data, MakePoint(0, 0), MakePoint(kDimX - 1, kDimY - 1), dt, dSep, kDTest);
        engine.ComputeStreamlines(gyre.Seed);
        streamlines = engine.StreamlineCount();
        samples = 0;
        for (std::size_t n = 0; n < streamlines; ++n) samples += engine.Streamline(n).size();
        benchmark::DoNotOptimize(samples);
    }
    state.counters["streamlines"] = static_cast<double>(streamlines);
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["time_per_sample"] = benchmark::Counter(
        static_cast<double>(samples), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The argument is 1 / dSep: 50 for dSep = 0.02, 100 for dSep = 0.01.
BENCHMARK(Placement<TRungeKutta2Integrator>)->Name("GyrePlacement/RungeKutta2")->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(Placement<TEulerIntegrator>)->Name("GyrePlacement/Euler")->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
