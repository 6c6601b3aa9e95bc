// Full evenly spaced placements: one engine, one seed, the whole grid as
// working region, dTest = 0.5.
//  - GyrePlacement: the double gyre at 1024 x 512, dt = dSep / 8.
//  - FineGyre: the double gyre at 256 x 128 with dSep 0.001, dt 0.000125,
//    where traces run along the walls of the domain.
//  - RotatedGyre: the 1024 x 512 gyre turned by 30 degrees, placed through
//    the grid's cells (dt and dSep as GyrePlacement), beside the same
//    placement on the unturned grid for the cost per sample.
//  - TurnedGridSize: the gyre turned by 30 degrees at 256 x 128 to
//    4096 x 2048, dSep 0.01, through its cells.
//  - GeographicGyre: GyrePlacement's grid read as longitude/latitude (its
//    20 x 10 domain taken as degrees north of the equator), where every
//    velocity is turned into plane units before the step uses it.
//  - ConvergenceLine: 34 x 34 grid points one unit apart, u = +1 left of the
//    middle and -1 right of it, v = 0, dSep 1: every streamline runs into the
//    line where the two flows meet and reverses there at every step.
//
// Counters: streamlines and samples of one placement, the time per sample,
// the minor page faults of one placement and the bytes its buffers hold at
// the end, per sample; the label holds a checksum of every sample's bits, so that a change
// that must keep the placement as it is can be checked on these fields.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dataset/cells.h"
#include "dataset/vis.h"
#include "streamlines/ess.h"
#include "tools/fields.h"

namespace {

constexpr float kDTest = 0.5f;
constexpr float kStepsPerDSep = 8.0f;
// The first seed, as fractions of the domain.
constexpr double kSeedX = 0.37;
constexpr double kSeedY = 0.41;

struct TPlacementField {
    TGridData Grid;
    TDataSet Data;
    TSeedPoint Seed;
};

// The gyre on a regular grid, turned about its centre by degrees (none: the
// axis-aligned grid); the seed at the same point of the flow, the grid point
// at the rounded fraction of the index range.
TPlacementField TurnedGyre(int32_t dimX, int32_t dimY, float degrees) {
    constexpr int32_t kTimestep = 2;
    TFieldOptions options;
    options.Kind = TFieldKind::DoubleGyre;
    options.DimX = dimX;
    options.DimY = dimY;
    options.Curvilinear = false;
    options.RotateDegrees = degrees;
    TFieldData field = LoadField(options, kTimestep);
    TPlacementField result;
    result.Grid = std::move(field.Grid);
    result.Data = std::move(field.Data);
    const int32_t i = RoundToInt(kSeedX * (dimX - 1));
    const int32_t j = RoundToInt(kSeedY * (dimY - 1));
    result.Seed = {i, j, GridPoint(result.Grid, i, j)};
    return result;
}

TPlacementField RegularGyre(int32_t dimX, int32_t dimY) { return TurnedGyre(dimX, dimY, 0.0f); }

const TPlacementField& LargeGyre() {
    static const TPlacementField field = RegularGyre(1024, 512);
    return field;
}

const TPlacementField& SmallGyre() {
    static const TPlacementField field = RegularGyre(256, 128);
    return field;
}

const TPlacementField& ConvergenceLine() {
    static const TPlacementField field = [] {
        constexpr int32_t kSide = 34;
        constexpr int32_t kLastRightward = kSide / 2 - 1;
        TPlacementField result;
        static_cast<TGridHeader&>(result.Grid) = TGridHeader{kSide, kSide, 1, 0, 1, 1.0f};
        std::vector<TVector3> points;
        std::shared_ptr<float[]> values(new float[std::size_t{kSide} * kSide * kVelocityFieldCount]);
        std::size_t n = 0;
        for (int32_t j = 0; j < kSide; ++j)
            for (int32_t i = 0; i < kSide; ++i) {
                points.push_back({static_cast<float>(i), static_cast<float>(j), 0.0f});
                values[n++] = i <= kLastRightward ? 1.0f : -1.0f;
                values[n++] = 0.0f;
                values[n++] = 0.0f;
            }
        result.Grid.Points = std::make_shared<const std::vector<TVector3>>(std::move(points));
        result.Data = TDataSet(std::move(values), n);
        result.Seed = {kSide / 4, kSide / 2, GridPoint(result.Grid, kSide / 4, kSide / 2)};
        return result;
    }();
    return field;
}

// FNV-1a over the bits of every sample, streamline after streamline.
class TSampleChecksum {
public:
    void Add(const void* bytes, std::size_t count) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (std::size_t n = 0; n < count; ++n) FHash = (FHash ^ p[n]) * 0x100000001b3ull;
    }
    void Add(const TStreamSample& s) {
        Add(&s.I, sizeof s.I);
        Add(&s.J, sizeof s.J);
        Add(&s.Pos, sizeof s.Pos);
        Add(&s.Normal, sizeof s.Normal);
        Add(&s.Status, sizeof s.Status);
    }
    uint64_t Value() const { return FHash; }

private:
    uint64_t FHash = 0xcbf29ce484222325ull;
};

// Minor page faults of the process so far.
long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

template <class TEngine>
void RunPlacement(benchmark::State& state, const TPlacementField& field, float dt, float dSep,
                  const TEngineShares& shares) {
    const TPoint last = MakePoint(field.Grid.DimX - 1, field.Grid.DimY - 1);
    std::size_t streamlines = 0, samples = 0, peakBytes = 0;
    uint64_t checksum = 0;
    long faults = 0;
    for (auto _ : state) {
        const long faultsBefore = PageFaults();
        std::optional<TEngine> engine(std::in_place, field.Grid, field.Data, MakePoint(0, 0), last, dt, dSep,
                                      kDTest, shares);
        engine->ComputeStreamlines(field.Seed);
        faults += PageFaults() - faultsBefore;
        state.PauseTiming();
        streamlines = engine->StreamlineCount();
        samples = 0;
        TSampleChecksum sum;
        for (std::size_t n = 0; n < streamlines; ++n) {
            for (const TStreamSample& sample : engine->Streamline(n)) sum.Add(sample);
            samples += engine->Streamline(n).size();
        }
        checksum = sum.Value();
        peakBytes = engine->MemoryBytes();
        state.ResumeTiming();
        engine.reset();
    }
    state.counters["streamlines"] = static_cast<double>(streamlines);
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["page_faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    state.counters["bytes_per_sample"] = static_cast<double>(peakBytes) / static_cast<double>(std::max<std::size_t>(samples, 1));
    state.counters["time_per_sample"] = benchmark::Counter(
        static_cast<double>(samples), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    char label[32];
    std::snprintf(label, sizeof label, "checksum %016llx", static_cast<unsigned long long>(checksum));
    state.SetLabel(label);
}

// What a window shares with its placements: the grid's axes (built once per
// grid) and a pool of placement memory (kept across frames).
TEngineShares WindowShares(const TPlacementField& field) {
    return TEngineShares{nullptr, GridAxesOf(field.Grid), std::make_shared<TPlacementMemoryPool>()};
}

// range(0) is 1 / dSep: 50 for dSep = 0.02, 100 for dSep = 0.01; range(1)
// 0 places with nothing shared (a fresh engine reading the point array),
// 1 as a window places (see WindowShares). Both give the same samples.
template <class TEngine>
void GyrePlacement(benchmark::State& state) {
    const float dSep = 1.0f / static_cast<float>(state.range(0));
    const TEngineShares shares = state.range(1) == 0 ? TEngineShares{} : WindowShares(LargeGyre());
    RunPlacement<TEngine>(state, LargeGyre(), dSep / kStepsPerDSep, dSep, shares);
}
BENCHMARK(GyrePlacement<TRungeKutta2Integrator>)->Name("GyrePlacement/RungeKutta2")->ArgsProduct({{50, 100}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GyrePlacement<TEulerIntegrator>)->Name("GyrePlacement/Euler")->ArgsProduct({{50, 100}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same placement (dSep 0.01 over the same domain, so about the same
// samples) on the gyre sampled by 256 x 128 to 4096 x 2048 grid points: the
// cost per sample should hardly depend on the grid's size. range(0) is the
// grid's width, range(1) as for GyrePlacement.
void GridSizePlacement(benchmark::State& state) {
    static std::map<int64_t, TPlacementField> fields;
    const int64_t width = state.range(0);
    if (!fields.contains(width))
        fields.emplace(width, RegularGyre(static_cast<int32_t>(width), static_cast<int32_t>(width / 2)));
    const TPlacementField& field = fields.at(width);
    constexpr float kDSep = 0.01f;
    const TEngineShares shares = state.range(1) == 0 ? TEngineShares{} : WindowShares(field);
    RunPlacement<TRungeKutta2Integrator>(state, field, kDSep / kStepsPerDSep, kDSep, shares);
}
BENCHMARK(GridSizePlacement)->Name("GridSize/RungeKutta2")->ArgsProduct({{256, 1024, 4096}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// range(0): 1 / dSep; range(1): 0 for the unturned grid on the axis-aligned
// path, 1 for the same grid through its cells, 30 for the grid turned by 30
// degrees (through its cells).
void RotatedGyrePlacement(benchmark::State& state) {
    static const TPlacementField turned = TurnedGyre(1024, 512, 30.0f);
    static const auto turnedCells = std::make_shared<const TGridCells>(turned.Grid);
    static const auto plainCells = std::make_shared<const TGridCells>(LargeGyre().Grid);
    const float dSep = 1.0f / static_cast<float>(state.range(0));
    const int64_t choice = state.range(1);
    const TPlacementField& field = choice == 30 ? turned : LargeGyre();
    std::shared_ptr<const TGridCells> cells = choice == 30 ? turnedCells : choice == 1 ? plainCells : nullptr;
    // As a window places: with the grid's axes or cells, and a memory pool.
    const TEngineShares shares = cells ? TEngineShares{std::move(cells), nullptr, std::make_shared<TPlacementMemoryPool>()}
                                       : WindowShares(field);
    RunPlacement<TRungeKutta2Integrator>(state, field, dSep / kStepsPerDSep, dSep, shares);
}
BENCHMARK(RotatedGyrePlacement)->Name("RotatedGyre/RungeKutta2")->ArgsProduct({{50}, {0, 1, 30}})
    ->Unit(benchmark::kMillisecond);

// GridSizePlacement's placement on the gyre turned by 30 degrees, through
// its cells (built once per grid, as the window's survey does), with a
// memory pool: the curved path's cost per sample at 256 x 128 to 4096 x 2048.
void TurnedGridSizePlacement(benchmark::State& state) {
    struct TTurnedField {
        TPlacementField Field;
        std::shared_ptr<const TGridCells> Cells;
    };
    static std::map<int64_t, TTurnedField> fields;
    const int64_t width = state.range(0);
    if (!fields.contains(width)) {
        TPlacementField field = TurnedGyre(static_cast<int32_t>(width), static_cast<int32_t>(width / 2), 30.0f);
        auto cells = std::make_shared<const TGridCells>(field.Grid);
        fields.emplace(width, TTurnedField{std::move(field), std::move(cells)});
    }
    const TTurnedField& turned = fields.at(width);
    constexpr float kDSep = 0.01f;
    const TEngineShares shares{turned.Cells, nullptr, std::make_shared<TPlacementMemoryPool>()};
    RunPlacement<TRungeKutta2Integrator>(state, turned.Field, kDSep / kStepsPerDSep, kDSep, shares);
}
BENCHMARK(TurnedGridSizePlacement)->Name("TurnedGridSize/RungeKutta2")->Arg(256)->Arg(1024)->Arg(4096)
    ->Unit(benchmark::kMillisecond);

// range(0) is 1 / dSep, as for GyrePlacement; shared as a window shares.
void GeographicGyrePlacement(benchmark::State& state) {
    static const TPlacementField field = [] {
        TPlacementField geographic = LargeGyre();
        geographic.Grid.Geographic = true;
        return geographic;
    }();
    const float dSep = 1.0f / static_cast<float>(state.range(0));
    RunPlacement<TRungeKutta2Integrator>(state, field, dSep / kStepsPerDSep, dSep, WindowShares(field));
}
BENCHMARK(GeographicGyrePlacement)->Name("GeographicGyre/RungeKutta2")->Arg(50)->Unit(benchmark::kMillisecond);

void FineGyre(benchmark::State& state) {
    RunPlacement<TRungeKutta2Integrator>(state, SmallGyre(), 0.000125f, 0.001f, WindowShares(SmallGyre()));
}
BENCHMARK(FineGyre)->Name("FineGyre/RungeKutta2")->Unit(benchmark::kMillisecond)->Iterations(1);

// The argument is 1 / dt: 10, 100 and 1000.
void ConvergenceLinePlacement(benchmark::State& state) {
    const float dt = 1.0f / static_cast<float>(state.range(0));
    RunPlacement<TRungeKutta2Integrator>(state, ConvergenceLine(), dt, 1.0f, WindowShares(ConvergenceLine()));
}
BENCHMARK(ConvergenceLinePlacement)->Name("ConvergenceLine/RungeKutta2")->Arg(10)->Arg(100)->Arg(1000)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
