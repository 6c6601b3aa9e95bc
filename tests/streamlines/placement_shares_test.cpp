// What placements share: the grid's axes and a pool of placement memory.
// Neither may change a single sample: a placement that reads the axes, and
// one that runs in memory an earlier placement filled, gives bit for bit
// what a fresh engine reading the point array gives.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "dataset/axes.h"
#include "flow_fixtures.h"
#include "streamlines/ess.h"
#include "view/framerequest.h"

namespace {

using TLines = std::vector<std::vector<TStreamSample>>;

// The double gyre u = -pi sin(pi x) cos(pi y), v = pi cos(pi x) sin(pi y).
TVector2 Gyre(TVector2 p) {
    const double pi = std::numbers::pi;
    return Vector2(static_cast<float>(-pi * std::sin(pi * p.x) * std::cos(pi * p.y)),
                   static_cast<float>(pi * std::cos(pi * p.x) * std::sin(pi * p.y)));
}

// Grid lines crowded towards the low ends: the cell to sample cannot be
// guessed from a uniform spacing.
TVector2 StretchedPoint(int32_t i, int32_t j, int32_t dimX, int32_t dimY) {
    const double s = static_cast<double>(i) / (dimX - 1), t = static_cast<double>(j) / (dimY - 1);
    return Vector2(static_cast<float>(2.0 * std::pow(s, 1.6)), static_cast<float>(std::pow(t, 1.3)));
}

struct TSharesCase {
    std::string Name;
    std::function<TFlow()> Make;
};

void PrintTo(const TSharesCase& c, std::ostream* os) { *os << c.Name; }

TFlow StretchedGyre() {
    constexpr int32_t kDimX = 61, kDimY = 31;
    return MakeFlow(
        kDimX, kDimY, [](int32_t i, int32_t j) { return StretchedPoint(i, j, kDimX, kDimY); },
        [](int32_t, int32_t, TVector2 p) { return Gyre(p); });
}

// A patch without data (NaN velocities) in the middle of a regular gyre.
TFlow GyreWithHole() {
    return MakeFlow(41, 21, RegularPoints(0, 0, 0.05f), [](int32_t i, int32_t j, TVector2 p) {
        if (i >= 18 && i <= 22 && j >= 8 && j <= 12)
            return Vector2(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN());
        return Gyre(p);
    });
}

// A timestep whose record array stops short of the last grid rows.
TFlow GyreWithShortRecords() {
    TFlow flow = MakeFlow(41, 21, RegularPoints(0, 0, 0.05f), [](int32_t, int32_t, TVector2 p) { return Gyre(p); });
    const std::size_t shortLength = flow.Data.Length() - 3 * 41 * 2 - 1;
    std::shared_ptr<float[]> values(new float[shortLength]);
    std::memcpy(values.get(), flow.Data.Values(), shortLength * sizeof(float));
    flow.Data = TDataSet(std::move(values), shortLength);
    return flow;
}

// The parameters of the placements run one after another in one pool: the
// separation grids grow, shrink and cover a part of the grid.
struct TPlacementRun {
    float DSep;
    TPoint IndexMin, IndexMax;
};
std::vector<TPlacementRun> PlacementRuns(const TFlow& flow) {
    const TPoint last = flow.LastIndex();
    return {{0.05f, MakePoint(0, 0), last},
            {0.02f, MakePoint(0, 0), last},
            {0.1f, MakePoint(0, 0), last},
            {0.03f, MakePoint(last.x / 4, last.y / 4), MakePoint(last.x * 3 / 4, last.y - 2)}};
}

template <class TEngine>
std::unique_ptr<TIntegrator> Place(const TFlow& flow, const TPlacementRun& run, const TEngineShares& shares) {
    auto engine = std::make_unique<TEngine>(flow.Grid, flow.Data, run.IndexMin, run.IndexMax, run.DSep / 8,
                                            run.DSep, 0.5f, shares);
    const TPoint seed{(run.IndexMin.x + run.IndexMax.x) / 3, (run.IndexMin.y + run.IndexMax.y) / 2};
    engine->ComputeStreamlines(flow.SeedAt(seed.x, seed.y));
    return engine;
}

void ExpectSameSamples(const TLines& expected, const TLines& actual, const std::string& where) {
    ASSERT_EQ(expected.size(), actual.size()) << where;
    for (std::size_t n = 0; n < expected.size(); ++n) {
        ASSERT_EQ(expected[n].size(), actual[n].size()) << where << ", streamline " << n;
        for (std::size_t k = 0; k < expected[n].size(); ++k) {
            const TStreamSample& a = expected[n][k];
            const TStreamSample& b = actual[n][k];
            const bool same = a.I == b.I && a.J == b.J && std::memcmp(&a.Pos, &b.Pos, sizeof a.Pos) == 0 &&
                              std::memcmp(&a.Normal, &b.Normal, sizeof a.Normal) == 0 && a.Status == b.Status;
            ASSERT_TRUE(same) << where << ", streamline " << n << ", sample " << k;
        }
    }
}

class SharedPlacement : public ::testing::TestWithParam<TSharesCase> {};

template <class TEngine>
void CheckAgainstFreshEngines(const TFlow& flow) {
    const TEngineShares shares{nullptr, GridAxesOf(flow.Grid), std::make_shared<TPlacementMemoryPool>()};
    ASSERT_NE(shares.Axes, nullptr);
    int runNumber = 0;
    for (const TPlacementRun& run : PlacementRuns(flow)) {
        const std::string where = "run " + std::to_string(runNumber++);
        const TLines fresh = AllStreamlines(*Place<TEngine>(flow, run, TEngineShares{}));
        ASSERT_FALSE(fresh.empty()) << where;
        // Each engine of the shared series is destroyed before the next is
        // built, so every run after the first takes the memory of the last.
        const TLines shared = AllStreamlines(*Place<TEngine>(flow, run, shares));
        ExpectSameSamples(fresh, shared, where);
    }
    EXPECT_EQ(shares.Memory->KeptCount(), 1u);
}

TEST_P(SharedPlacement, AxesAndReusedMemoryChangeNoSample) {
    const TFlow flow = GetParam().Make();
    CheckAgainstFreshEngines<TRungeKutta2Integrator>(flow);
    CheckAgainstFreshEngines<TEulerIntegrator>(flow);
}

INSTANTIATE_TEST_SUITE_P(Flows, SharedPlacement,
                         ::testing::Values(TSharesCase{"StretchedGyre", StretchedGyre},
                                           TSharesCase{"GyreWithHole", GyreWithHole},
                                           TSharesCase{"GyreWithShortRecords", GyreWithShortRecords}),
                         [](const ::testing::TestParamInfo<TSharesCase>& info) { return info.param.Name; });

TEST(PlacementMemoryPool, EnginesAliveTogetherNeverShareMemory) {
    const TFlow flow = StretchedGyre();
    const auto pool = std::make_shared<TPlacementMemoryPool>();
    const TEngineShares shares{nullptr, nullptr, pool};
    const std::vector<TPlacementRun> runs = PlacementRuns(flow);
    // Fill the pool with the memory of two placements.
    Place<TRungeKutta2Integrator>(flow, runs[1], shares).reset();
    {
        auto a = Place<TRungeKutta2Integrator>(flow, runs[1], shares);
        auto b = Place<TRungeKutta2Integrator>(flow, runs[1], shares);
        (void)b;
    }
    ASSERT_EQ(pool->KeptCount(), 2u);

    // A kept placement (as the window keeps its last one for export) while
    // the next ones run and end.
    const auto kept = Place<TRungeKutta2Integrator>(flow, runs[0], shares);
    const TLines before = AllStreamlines(*kept);
    for (const TPlacementRun& run : runs) Place<TRungeKutta2Integrator>(flow, run, shares).reset();
    ExpectSameSamples(before, AllStreamlines(*kept), "the kept placement");
    EXPECT_LE(pool->KeptCount(), TPlacementMemoryPool::kKeptMemories);
}

TEST(GridAxes, OnlyAxisAlignedGridsHaveThem) {
    const TFlow stretched = StretchedGyre();
    const auto axes = GridAxesOf(stretched.Grid);
    ASSERT_NE(axes, nullptr);
    ASSERT_EQ(axes->X.size(), 61u);
    ASSERT_EQ(axes->Y.size(), 31u);
    EXPECT_EQ(axes->X[7], GridPoint(stretched.Grid, 7, 30).x);
    EXPECT_EQ(axes->Y[9], GridPoint(stretched.Grid, 60, 9).y);
    EXPECT_DOUBLE_EQ(axes->ColumnsPerUnit, 60.0 / 2.0);

    const TFlow sheared = MakeFlow(
        5, 4, [](int32_t i, int32_t j) { return Vector2(i + 0.25f * j, static_cast<float>(j)); },
        ConstantVelocity(Vector2(1, 0)));
    EXPECT_EQ(GridAxesOf(sheared.Grid), nullptr);

    // The survey hands the engine axes or cells, never both.
    const TEngineShares alignedShares = EngineShares(SurveyGrid(stretched.Grid), nullptr);
    EXPECT_NE(alignedShares.Axes, nullptr);
    EXPECT_EQ(alignedShares.Cells, nullptr);
    const TEngineShares shearedShares = EngineShares(SurveyGrid(sheared.Grid), nullptr);
    EXPECT_EQ(shearedShares.Axes, nullptr);
    EXPECT_NE(shearedShares.Cells, nullptr);
}

TEST(GridAxes, AxesOfAnotherSizeAreNotUsed) {
    const TFlow flow = StretchedGyre();
    const TFlow other = MakeFlow(7, 5, RegularPoints(0, 0, 0.5f), ConstantVelocity(Vector2(1, 0)));
    const TPlacementRun run = PlacementRuns(flow)[0];
    const TLines fresh = AllStreamlines(*Place<TRungeKutta2Integrator>(flow, run, TEngineShares{}));
    const TLines mismatched =
        AllStreamlines(*Place<TRungeKutta2Integrator>(flow, run, TEngineShares{nullptr, GridAxesOf(other.Grid), nullptr}));
    ExpectSameSamples(fresh, mismatched, "axes of a 7 x 5 grid");
}

}  // namespace
