// engine_bench: times the evenly spaced streamline placement on a data set
// for the peer benchmark.
//
//   engine_bench BASE --step N --dsep DSEP --dtest DTEST --dt DT --repeat N [--euler]
//
// Reads BASE.gri and BASE + four-digit step + .dat with the project's loaders
// (outside the timed part), places streamlines over the whole grid from the
// grid point nearest to (0.37, 0.41) of the grid's bounding box, times only
// the placement (engine construction and ComputeStreamlines) N times, with
// what the viewer's window hands its placements (the grid's axes or cells,
// memory kept from one placement to the next), and
// prints one JSON line: median and all times in seconds, number of lines,
// number of points and the total polyline length in grid units.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dataset/axes.h"
#include "dataset/cells.h"
#include "dataset/vis.h"
#include "streamlines/ess.h"

namespace {

const char* const kUsage =
    "usage: engine_bench BASE --step N --dsep DSEP --dtest DTEST --dt DT --repeat N [--euler]\n";

// The first seed, as fractions of the grid's bounding box.
constexpr double kSeedFractionX = 0.37;
constexpr double kSeedFractionY = 0.41;

struct TOptions {
    std::string Base;
    int Step = 0;
    float DSep = 0;
    float DTest = 0.5f;
    float Dt = 0;
    int Repeat = 5;
    bool Euler = false;
};

[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "engine_bench: " << message << "\n" << kUsage;
    std::exit(2);
}

double ParseNumber(const std::string& text, const std::string& name) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value)) Fail("bad " + name + ": " + text);
    return value;
}

TOptions ParseOptions(int argc, char** argv) {
    TOptions options;
    bool haveDSep = false, haveDt = false;
    for (int n = 1; n < argc; ++n) {
        const std::string arg = argv[n];
        auto value = [&]() -> std::string {
            if (n + 1 >= argc) Fail("missing value after " + arg);
            return argv[++n];
        };
        if (arg == "--step") options.Step = static_cast<int>(ParseNumber(value(), "step"));
        else if (arg == "--dsep") options.DSep = static_cast<float>(ParseNumber(value(), "dsep")), haveDSep = true;
        else if (arg == "--dtest") options.DTest = static_cast<float>(ParseNumber(value(), "dtest"));
        else if (arg == "--dt") options.Dt = static_cast<float>(ParseNumber(value(), "dt")), haveDt = true;
        else if (arg == "--repeat") options.Repeat = static_cast<int>(ParseNumber(value(), "repeat"));
        else if (arg == "--euler") options.Euler = true;
        else if (!arg.empty() && arg[0] == '-') Fail("unknown option " + arg);
        else if (options.Base.empty()) options.Base = arg;
        else Fail("more than one data set: " + arg);
    }
    if (options.Base.empty() || !haveDSep || !haveDt) Fail("BASE, --dsep and --dt are required");
    if (options.Step < 0 || options.Step > 9999) Fail("step out of range 0..9999");
    if (options.Repeat < 1) Fail("repeat must be at least 1");
    return options;
}

std::string TimestepPath(const std::string& base, int step) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%04d.dat", step);
    return base + suffix;
}

// The grid point nearest to the given fractions of the bounding box of the first layer.
TSeedPoint NearestSeed(const TGridData& grid) {
    double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
    for (int32_t j = 0; j < grid.DimY; ++j)
        for (int32_t i = 0; i < grid.DimX; ++i) {
            const TVector3 p = GridPoint(grid, i, j);
            x0 = std::min(x0, static_cast<double>(p.x));
            x1 = std::max(x1, static_cast<double>(p.x));
            y0 = std::min(y0, static_cast<double>(p.y));
            y1 = std::max(y1, static_cast<double>(p.y));
        }
    const double tx = x0 + kSeedFractionX * (x1 - x0);
    const double ty = y0 + kSeedFractionY * (y1 - y0);
    TSeedPoint seed;
    double nearest = std::numeric_limits<double>::infinity();
    for (int32_t j = 0; j < grid.DimY; ++j)
        for (int32_t i = 0; i < grid.DimX; ++i) {
            const TVector3 p = GridPoint(grid, i, j);
            const double d = std::hypot(p.x - tx, p.y - ty);
            if (d < nearest) {
                nearest = d;
                seed = {i, j, p};
            }
        }
    return seed;
}

// What the viewer's window hands its placements, built once outside the
// timed part: the grid's axes, or its cells when it is not axis-aligned
// rectilinear, and a pool of placement memory kept from run to run.
TEngineShares WindowShares(const TGridData& grid) {
    TEngineShares shares;
    shares.Axes = GridAxesOf(grid);
    if (!shares.Axes) shares.Cells = std::make_shared<const TGridCells>(grid);
    shares.Memory = std::make_shared<TPlacementMemoryPool>();
    return shares;
}

std::unique_ptr<TIntegrator> MakeEngine(const TOptions& options, const TGridData& grid, const TDataSet& data,
                                        const TEngineShares& shares) {
    const TPoint first = MakePoint(0, 0), last = MakePoint(grid.DimX - 1, grid.DimY - 1);
    if (options.Euler)
        return std::make_unique<TEulerIntegrator>(grid, data, first, last, options.Dt, options.DSep, options.DTest,
                                                  shares);
    return std::make_unique<TRungeKutta2Integrator>(grid, data, first, last, options.Dt, options.DSep, options.DTest,
                                                    shares);
}

struct TLineStats {
    std::size_t Lines = 0;
    std::size_t Points = 0;
    double Length = 0;
};

TLineStats Measure(const TIntegrator& engine) {
    TLineStats stats;
    stats.Lines = engine.StreamlineCount();
    for (std::size_t n = 0; n < stats.Lines; ++n) {
        const auto line = engine.Streamline(n);
        stats.Points += line.size();
        for (std::size_t k = 1; k < line.size(); ++k)
            stats.Length += std::hypot(static_cast<double>(line[k].Pos.x) - line[k - 1].Pos.x,
                                       static_cast<double>(line[k].Pos.y) - line[k - 1].Pos.y);
    }
    return stats;
}

int Run(const TOptions& options) {
    const TGridData grid = LoadGrid(options.Base + ".gri", false, false);
    const TDataSet data = LoadDataSet(TimestepPath(options.Base, options.Step), grid, false, false);
    const TSeedPoint seed = NearestSeed(grid);
    const TEngineShares shares = WindowShares(grid);

    std::vector<double> times;
    TLineStats stats;
    for (int run = 0; run < options.Repeat; ++run) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<TIntegrator> engine = MakeEngine(options, grid, data, shares);
        engine->ComputeStreamlines(seed);
        const auto stop = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double>(stop - start).count());
        stats = Measure(*engine);
        engine.reset();  // its memory goes back to the pool before the next run
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    const double median = sorted.size() % 2 ? sorted[middle] : 0.5 * (sorted[middle - 1] + sorted[middle]);

    std::printf("{\"median_s\": %.9g, \"times_s\": [", median);
    for (std::size_t n = 0; n < times.size(); ++n) std::printf("%s%.9g", n ? ", " : "", times[n]);
    std::printf("], \"n_lines\": %zu, \"n_points\": %zu, \"total_length\": %.9g, \"integrator\": \"%s\", "
                "\"seed\": [%d, %d]}\n",
                stats.Lines, stats.Points, stats.Length, options.Euler ? "Euler" : "RK2", seed.I, seed.J);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const TOptions options = ParseOptions(argc, argv);
    try {
        return Run(options);
    } catch (const EQuorvelError& error) {
        std::cerr << "engine_bench: " << error.what() << "\n";
        return 1;
    }
}
