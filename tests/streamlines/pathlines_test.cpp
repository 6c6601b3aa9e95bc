// Pathlines and streaklines against the exact answer of a uniform flow that
// turns with time, u = cos t, v = sin t: the particle released at (5, 5) at
// t = 0 is at (5 + sin t, 6 - cos t) at time t, and the one released at
// time r is, at time T, at (5 + sin T - sin r, 5 - cos T + cos r).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow_fixtures.h"
#include "geometry/error.h"
#include "streamlines/pathlines.h"

namespace {

constexpr double kTolerance = 0.01;
constexpr double kTimeStep = 0.1;  // between the timesteps
constexpr int32_t kTimesteps = 31;  // t from 0 to 3
const TVector2 kSeed{5.0f, 5.0f};

struct TGridRow {
    const char* Name;
    TPointFunction Points;
};

// The turning flow on 11 x 11 points over the grid's points, one timestep
// per kTimeStep.
struct TTurningFlow {
    explicit TTurningFlow(const TPointFunction& points) {
        for (int32_t k = 0; k < kTimesteps; ++k) {
            const double t = k * kTimeStep;
            const TVector2 v = Vector2(static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t)));
            TFlow flow = MakeFlow(11, 11, points, ConstantVelocity(v));
            Grid = flow.Grid;
            Steps.push_back(flow.Data);
            Series.Times.push_back(t);
        }
        Series.Load = [this](std::size_t k) { return Steps.at(k); };
        Cells = std::make_unique<TGridCells>(Grid);
    }
    TGridData Grid;
    std::vector<TDataSet> Steps;
    TTimeSeries Series;
    std::unique_ptr<TGridCells> Cells;
};

// The one timestep of flow at each of times.
TTimeSeries SteadySeries(const TFlow& flow, std::vector<double> times) {
    return TTimeSeries{std::move(times), [data = flow.Data](std::size_t) { return data; }};
}

TVector2 PathlineAt(double t) {
    return Vector2(static_cast<float>(5 + std::sin(t)), static_cast<float>(6 - std::cos(t)));
}

TVector2 StreakAt(double T, double released) {
    return Vector2(static_cast<float>(5 + std::sin(T) - std::sin(released)),
                   static_cast<float>(5 - std::cos(T) + std::cos(released)));
}

class TurningFlow : public ::testing::TestWithParam<TGridRow> {};

TEST_P(TurningFlow, PathlineFollowsTheExactPath) {
    const TTurningFlow flow(GetParam().Points);
    const std::vector<TVector2> seeds{kSeed};
    const TTimedLines traced = TracePathlines(*flow.Cells, flow.Series, seeds, 0, kTimesteps - 1);
    ASSERT_EQ(traced.Lines.size(), 1u);
    const auto& line = traced.Lines[0];
    const auto& times = traced.Times[0];
    ASSERT_EQ(line.size(), times.size());
    ASSERT_GT(line.size(), static_cast<std::size_t>(kTimesteps));
    EXPECT_DOUBLE_EQ(times.front(), 0.0);
    EXPECT_NEAR(times.back(), (kTimesteps - 1) * kTimeStep, 1e-12);
    for (std::size_t n = 0; n < line.size(); ++n)
        EXPECT_LT(Distance(line[n].Pos, PathlineAt(times[n])), kTolerance) << "sample " << n << " at t = " << times[n];
    EXPECT_EQ(line.back().Status, tsRunning);
}

TEST_P(TurningFlow, StreaklineLiesOnItsExactCurve) {
    const TTurningFlow flow(GetParam().Points);
    const std::vector<TVector2> seeds{kSeed};
    constexpr std::size_t kUntil = 25;
    const double T = kUntil * kTimeStep;
    const TTimedLines traced = TraceStreaklines(*flow.Cells, flow.Series, seeds, 0, kUntil);
    ASSERT_EQ(traced.Lines.size(), 1u);
    const auto& line = traced.Lines[0];
    ASSERT_GT(line.size(), kUntil);
    // From the oldest particle, released at the start, to the newest at the seed.
    EXPECT_DOUBLE_EQ(traced.Times[0].front(), 0.0);
    EXPECT_NEAR(traced.Times[0].back(), T, 1e-12);
    EXPECT_LT(Distance(line.back().Pos, kSeed), 1e-6);
    for (std::size_t n = 0; n < line.size(); ++n)
        EXPECT_LT(Distance(line[n].Pos, StreakAt(T, traced.Times[0][n])), kTolerance) << "particle " << n;
}

INSTANTIATE_TEST_SUITE_P(
    Grids, TurningFlow,
    ::testing::Values(TGridRow{"AxisAligned", RegularPoints(0, 0, 1)},
                      // Sheared cells: the same flow through the cells' inverse maps.
                      TGridRow{"Sheared",
                               [](int32_t i, int32_t j) {
                                   return Vector2(static_cast<float>(i + 0.3 * j - 1.5), static_cast<float>(j));
                               }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Pathlines, EndWhereTheyLeaveTheGrid) {
    // A steady flow to the right on [0, 4] x [0, 4], timesteps one apart.
    const TFlow flow = MakeFlow(5, 5, RegularPoints(0, 0, 1), ConstantVelocity({1, 0}));
    const TTimeSeries series = SteadySeries(flow, {0, 1, 2, 3, 4, 5, 6});
    const TGridCells cells(flow.Grid);
    const std::vector<TVector2> seeds{{1.0f, 2.0f}, {9.0f, 9.0f}};
    const TTimedLines traced = TracePathlines(cells, series, seeds, 0, 6);
    ASSERT_EQ(traced.Lines.size(), 2u);
    const auto& inside = traced.Lines[0];
    EXPECT_EQ(inside.back().Status, tsOutOfRange);
    EXPECT_LE(inside.back().Pos.x, 4.0f);
    EXPECT_GT(inside.back().Pos.x, 3.5f);
    EXPECT_LT(traced.Times[0].back(), 3.0 + 1e-9);
    // A seed outside the grid is its own line of one sample.
    ASSERT_EQ(traced.Lines[1].size(), 1u);
    EXPECT_EQ(traced.Lines[1][0].Status, tsOutOfRange);
}

// A stream of 1 over cells 0.002 wide crosses one time unit in about 1000
// steps: the lines keep at most kMostSamplesPerTimestep of them per span,
// and still end where the particles are.
TEST(Pathlines, ManyStepsKeepABoundedNumberOfSamples) {
    const TFlow flow = MakeFlow(1501, 11, RegularPoints(0, 0, 0.002f), ConstantVelocity({1, 0}));
    const TTimeSeries series = SteadySeries(flow, {0, 1, 2});
    const TGridCells cells(flow.Grid);
    const std::vector<TVector2> seeds{{0.5f, 0.01f}};
    constexpr auto kBound = static_cast<std::size_t>(2 * kMostSamplesPerTimestep + 1);
    const TTimedLines path = TracePathlines(cells, series, seeds, 0, 2);
    ASSERT_EQ(path.Lines.size(), 1u);
    EXPECT_LE(path.Lines[0].size(), kBound);
    EXPECT_GT(path.Lines[0].size(), kBound / 2);
    EXPECT_NEAR(path.Lines[0].back().Pos.x, 2.5, 1e-4);
    EXPECT_DOUBLE_EQ(path.Times[0].back(), 2.0);
    const TTimedLines streak = TraceStreaklines(cells, series, seeds, 0, 2);
    ASSERT_EQ(streak.Lines.size(), 1u);
    EXPECT_LE(streak.Lines[0].size(), kBound);
    EXPECT_GT(streak.Lines[0].size(), kBound / 2);
    EXPECT_NEAR(streak.Lines[0].front().Pos.x, 2.5, 1e-4);  // released first, carried furthest
}

TEST(Pathlines, ATraceThatCouldExhaustMemoryIsRefused) {
    const TFlow flow = MakeFlow(5, 5, RegularPoints(0, 0, 1), ConstantVelocity({1, 0}));
    const TTimeSeries series = SteadySeries(flow, std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8});
    const TGridCells cells(flow.Grid);
    const std::vector<TVector2> seeds(4097, Vector2(1.0f, 2.0f));  // 4097 x 8 x 256 > 2^23
    try {
        TracePathlines(cells, series, seeds, 0, 8);
        FAIL() << "accepted";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(), "Too many particles: 4097 seeds over 8 timesteps could take 8390656 samples, "
                                   "more than the 8388608 traced at once; use fewer seeds or timesteps");
    }
    EXPECT_EQ(TracePathlines(cells, series, std::span(seeds).first(4096), 0, 8).Lines.size(), 4096u);
}

TEST(Pathlines, NeedTimesThatGrow) {
    const TFlow flow = MakeFlow(5, 5, RegularPoints(0, 0, 1), ConstantVelocity({1, 0}));
    const TTimeSeries series = SteadySeries(flow, {0, 0.5, 0.5});
    const TGridCells cells(flow.Grid);
    const std::vector<TVector2> seeds{{1.0f, 2.0f}};
    try {
        TraceStreaklines(cells, series, seeds, 0, 2);
        FAIL() << "accepted";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(), "Pathlines and streaklines need timesteps at increasing times: timestep 1 "
                                   "is at t = 0.5, timestep 2 at t = 0.5");
    }
    // Up to timestep 1 the times do grow.
    EXPECT_EQ(TracePathlines(cells, series, seeds, 0, 1).Lines.size(), 1u);
}

}  // namespace
