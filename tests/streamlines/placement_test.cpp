#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "flow_fixtures.h"
#include "streamlines/ess.h"

namespace {

using TLines = std::vector<std::vector<TStreamSample>>;

enum class TKind { Euler, RungeKutta2 };

std::unique_ptr<TIntegrator> MakeEngine(TKind kind, const TFlow& flow, TPoint indexMin, TPoint indexMax, float dt,
                                        float dSep, float dTest) {
    if (kind == TKind::Euler)
        return std::make_unique<TEulerIntegrator>(flow.Grid, flow.Data, indexMin, indexMax, dt, dSep, dTest);
    return std::make_unique<TRungeKutta2Integrator>(flow.Grid, flow.Data, indexMin, indexMax, dt, dSep, dTest);
}

std::unique_ptr<TIntegrator> WholeGridEngine(TKind kind, const TFlow& flow, float dt, float dSep, float dTest) {
    return MakeEngine(kind, flow, MakePoint(0, 0), flow.LastIndex(), dt, dSep, dTest);
}

std::string KindName(const ::testing::TestParamInfo<TKind>& info) {
    return info.param == TKind::Euler ? "Euler" : "RungeKutta2";
}

// The distance at which candidates are proposed beside a sample.
float SeedDistance(float dSep) { return static_cast<float>(1.125 * dSep); }

// Horizontal flow to the right over [-1, 1]^2, grid spacing 0.1; grid point
// (10, 10) is the origin.
TFlow RightwardFlow() { return MakeFlow(21, 21, RegularPoints(-1, -1, 0.1f), ConstantVelocity(Vector2(1, 0))); }

// Signed angle from direction a to direction b.
double SignedAngle(TVector2 a, TVector2 b) {
    return std::atan2(static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x,
                      static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y);
}

std::size_t IndexOfPosition(const std::vector<TStreamSample>& line, TVector2 pos) {
    for (std::size_t n = 0; n < line.size(); ++n)
        if (line[n].Pos == pos) return n;
    return line.size();
}

double NearestDistance(const std::vector<TStreamSample>& line, TVector2 pos) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const TStreamSample& sample : line) nearest = std::min(nearest, Distance(sample.Pos, pos));
    return nearest;
}

class PlacementKinds : public ::testing::TestWithParam<TKind> {};

// ---------------------------------------------------------------- parallel flow

TEST_P(PlacementKinds, UniformFlowGivesParallelStreamlinesSpreadingToBothSides) {
    const TFlow flow = RightwardFlow();
    const float dt = 0.05f, dSep = 0.2f;
    auto engine = WholeGridEngine(GetParam(), flow, dt, dSep, 0.5f);
    engine->ComputeStreamlines(flow.SeedAt(10, 10));
    const TLines lines = AllStreamlines(*engine);

    // Left (+90 degrees, upwards) before right, first in first out: the
    // offsets from the first streamline come out 0, +1, -1, +2, -2, ...
    const float s = SeedDistance(dSep);
    // 4 seed distances of 0.225 stay inside the box, 5 do not.
    const std::vector<int> expectedOffsets{0, 1, -1, 2, -2, 3, -3, 4, -4};
    ASSERT_EQ(lines.size(), expectedOffsets.size());
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const auto& line = lines[n];
        ASSERT_GE(line.size(), 3u);
        EXPECT_NEAR(line.front().Pos.y, expectedOffsets[n] * s, 1e-5) << "streamline " << n;
        for (const TStreamSample& sample : line) EXPECT_EQ(sample.Pos.y, line.front().Pos.y);
        // Each runs from box edge to box edge: one more step either way leaves the box.
        EXPECT_LT(line.front().Pos.x - dt, -1.0f);
        EXPECT_GT(line.back().Pos.x + dt, 1.0f);
        EXPECT_EQ(line.front().Status, tsRunning);
        EXPECT_EQ(line.back().Status, tsRunning);
        for (std::size_t k = 1; k < line.size(); ++k) EXPECT_NEAR(line[k].Pos.x - line[k - 1].Pos.x, dt, 1e-6);
    }
}

TEST_P(PlacementKinds, SmallDomainIsFilledDSepApart) {
    // A domain 0.02 wide in its own units: the spacing follows dSep.
    const TFlow flow = MakeFlow(21, 21, RegularPoints(0, 0, 0.001f), ConstantVelocity(Vector2(1, 0)));
    const float dSep = 0.002f;
    auto engine = WholeGridEngine(GetParam(), flow, dSep / 8, dSep, 0.5f);
    engine->ComputeStreamlines(flow.SeedAt(10, 10));
    const TLines lines = AllStreamlines(*engine);
    // 4 seed distances of 0.00225 either side of the middle fit in the box.
    ASSERT_EQ(lines.size(), 9u);
    std::vector<float> heights;
    for (const auto& line : lines) heights.push_back(line.front().Pos.y);
    std::sort(heights.begin(), heights.end());
    for (std::size_t n = 1; n < heights.size(); ++n)
        EXPECT_NEAR(heights[n] - heights[n - 1], SeedDistance(dSep), 1e-6) << "gap " << n;
}

TEST_P(PlacementKinds, SlantedUniformFlowOnACurvilinearGrid) {
    TFieldOptions options;
    options.Kind = TFieldKind::Uniform;
    options.DimX = 40;
    options.DimY = 40;
    options.UniformAngleDegrees = 30.0f;
    const TFlow flow = FlowFromFields(options);
    const float dSep = 0.1f;
    auto engine = WholeGridEngine(GetParam(), flow, 0.02f, dSep, 0.5f);
    engine->ComputeStreamlines(flow.SeedAt(20, 20));
    const TLines lines = AllStreamlines(*engine);
    ASSERT_GT(lines.size(), 4u);

    // Every streamline is a straight line at a whole number of seed
    // distances from the first, perpendicular to the flow.
    const double angle = 30.0 * std::numbers::pi / 180.0;
    const double dx = std::cos(angle), dy = std::sin(angle);
    const TVector2 origin = lines[0][0].Pos;
    const double s = SeedDistance(dSep);
    std::set<long> offsets;
    for (const auto& line : lines) {
        const double offset = (dx * (line[0].Pos.y - origin.y) - dy * (line[0].Pos.x - origin.x)) / s;
        const long whole = std::lround(offset);
        EXPECT_NEAR(offset, whole, 1e-3);
        EXPECT_TRUE(offsets.insert(whole).second) << "two streamlines at offset " << whole;
        for (const TStreamSample& sample : line) {
            const double along = (dx * (sample.Pos.y - origin.y) - dy * (sample.Pos.x - origin.x)) / s;
            EXPECT_NEAR(along, offset, 1e-3);
        }
    }
    EXPECT_LT(*offsets.begin(), 0);
    EXPECT_GT(*offsets.rbegin(), 0);
    EXPECT_EQ(static_cast<std::size_t>(*offsets.rbegin() - *offsets.begin() + 1), offsets.size());
}

// ---------------------------------------------------------------- a realistic field

struct TGyreRun {
    std::unique_ptr<TIntegrator> Engine;
    TLines Lines;
    TSeedPoint Seed;
};

TGyreRun RunGyre(TKind kind, TPoint indexMin, TPoint indexMax, float dt) {
    TFieldOptions options;
    options.DimX = 128;
    options.DimY = 64;
    static const TFlow flow = FlowFromFields(options, 2);
    TGyreRun run;
    run.Engine = MakeEngine(kind, flow, indexMin, indexMax, dt, 0.04f, 0.5f);
    run.Seed = flow.SeedAt((indexMin.x + indexMax.x) / 2, (indexMin.y + indexMax.y) / 3);
    run.Engine->ComputeStreamlines(run.Seed);
    run.Lines = AllStreamlines(*run.Engine);
    return run;
}

TEST_P(PlacementKinds, SamplesOfDifferentStreamlinesKeepTheirDistance) {
    const TGyreRun run = RunGyre(GetParam(), MakePoint(0, 0), MakePoint(127, 63), 0.005f);
    ASSERT_GT(run.Lines.size(), 10u);
    const float threshold = run.Engine->SepGrid().TestDistSqr();
    std::size_t closePairs = 0;
    for (std::size_t a = 0; a < run.Lines.size(); ++a)
        for (std::size_t b = a + 1; b < run.Lines.size(); ++b)
            for (const TStreamSample& p : run.Lines[a])
                for (const TStreamSample& q : run.Lines[b])
                    if (VecDistSqr(p.Pos, q.Pos) <= threshold) ++closePairs;
    EXPECT_EQ(closePairs, 0u);
}

TEST_P(PlacementKinds, StreamlinesAreEvenStepsAndEndOnlyAtTheirEnds) {
    const float dt = 0.005f;
    const TGyreRun run = RunGyre(GetParam(), MakePoint(0, 0), MakePoint(127, 63), dt);
    std::size_t samples = 0;
    for (const auto& line : run.Lines) {
        samples += line.size();
        for (std::size_t k = 1; k < line.size(); ++k) EXPECT_NEAR(Distance(line[k - 1].Pos, line[k].Pos), dt, 1e-5);
        for (std::size_t k = 1; k + 1 < line.size(); ++k) EXPECT_EQ(line[k].Status, tsRunning);
        for (const TTraceStatus end : {line.front().Status, line.back().Status})
            EXPECT_TRUE(end == tsRunning || end == tsTurned || end == tsZeroVelocity) << int(end);
    }
    // Every sample is recorded once, the seed of every streamline twice.
    EXPECT_EQ(run.Engine->SepGrid().EntryCount(), samples + run.Lines.size());
    // The first streamline holds its seed exactly once.
    const TVector2 seed{run.Seed.Pos.x, run.Seed.Pos.y};
    const auto& first = run.Lines[0];
    EXPECT_EQ(std::count_if(first.begin(), first.end(), [&](const TStreamSample& s) { return s.Pos == seed; }), 1);
}

TEST_P(PlacementKinds, StreamlinesStayInTheWorkingRegion) {
    const TPoint indexMin = MakePoint(20, 10), indexMax = MakePoint(100, 50);
    const TGyreRun run = RunGyre(GetParam(), indexMin, indexMax, 0.005f);
    ASSERT_GT(run.Lines.size(), 3u);
    const TDSepGrid& box = run.Engine->SepGrid();
    for (const auto& line : run.Lines)
        for (const TStreamSample& sample : line) {
            EXPECT_TRUE(box.Contains(sample.Pos));
            EXPECT_TRUE(TIntegrator::InIndexRange(sample.I, indexMin.x, indexMax.x));
            EXPECT_TRUE(TIntegrator::InIndexRange(sample.J, indexMin.y, indexMax.y));
        }
}

TEST_P(PlacementKinds, BaseGridPointIsNextToThePosition) {
    // On a regular grid the base grid point of a sample lies within one grid
    // spacing of it in x and in y.
    const TFlow flow = MakeFlow(41, 41, RegularPoints(-1, -1, 0.05f),
                                [](int32_t, int32_t, TVector2 p) { return Vector2(-p.y, p.x + 0.3f * p.y); });
    auto engine = WholeGridEngine(GetParam(), flow, 0.01f, 0.08f, 0.5f);
    engine->ComputeStreamlines(flow.SeedAt(30, 22));
    ASSERT_GT(engine->StreamlineCount(), 2u);
    for (const auto& line : AllStreamlines(*engine))
        for (const TStreamSample& sample : line) {
            const TVector3 base = GridPoint(flow.Grid, sample.I, sample.J);
            EXPECT_LE(std::fabs(sample.Pos.x - base.x), 0.05f + 1e-6f);
            EXPECT_LE(std::fabs(sample.Pos.y - base.y), 0.05f + 1e-6f);
        }
}

// ---------------------------------------------------------------- vortex

TFlow Vortex() {
    TFieldOptions options;
    options.Kind = TFieldKind::Vortex;
    options.DimX = 64;
    options.DimY = 64;
    options.Curvilinear = false;
    return FlowFromFields(options);
}

// Net turning of a half, from its seed sample outwards, over the arrival
// directions (their normals turn alike).
double NetTurn(const std::vector<TStreamSample>& line, std::size_t seed, int step) {
    double turned = 0;
    for (std::size_t k = seed; k != (step > 0 ? line.size() - 1 : 0); k += step)
        turned += SignedAngle(line[k].Normal, line[k + step].Normal);
    return turned;
}

TEST_P(PlacementKinds, VortexHalvesStopAtHalfATurn) {
    const TFlow flow = Vortex();
    const float dt = 0.01f;
    auto engine = WholeGridEngine(GetParam(), flow, dt, 0.1f, 0.5f);
    const TSeedPoint seed = flow.SeedAt(50, 31);
    engine->ComputeStreamlines(seed);
    const TLines lines = AllStreamlines(*engine);
    ASSERT_GT(lines.size(), 2u);

    const auto& first = lines[0];
    EXPECT_EQ(first.front().Status, tsTurned);
    EXPECT_EQ(first.back().Status, tsTurned);
    const std::size_t seedIndex = IndexOfPosition(first, Vector2(seed.Pos.x, seed.Pos.y));
    ASSERT_LT(seedIndex, first.size());
    // The last step of each half (not recorded) takes the net turn to pi:
    // counter-clockwise forward, clockwise backward. Every step turns by
    // about dt / radius, so a half falls short of pi by less than one step's
    // turn (with room for the slight spiral of the steps).
    const double radius = std::hypot(seed.Pos.x, seed.Pos.y);
    const double margin = 1.5 * dt / radius;
    const double forward = NetTurn(first, seedIndex, +1);
    const double backward = NetTurn(first, seedIndex, -1);
    EXPECT_LT(forward, std::numbers::pi);
    EXPECT_GT(forward, std::numbers::pi - margin);
    EXPECT_GT(backward, -std::numbers::pi);
    EXPECT_LT(backward, -std::numbers::pi + margin);
    // About one revolution at most: each half stops within a step of a
    // half turn, so the two together cover at most a revolution and a step.
    double smallest = radius, largest = radius;
    for (const TStreamSample& sample : first) {
        smallest = std::min(smallest, Distance(sample.Pos, Vector2(0, 0)));
        largest = std::max(largest, Distance(sample.Pos, Vector2(0, 0)));
    }
    const double length = static_cast<double>(first.size() - 1) * dt;
    EXPECT_LT(length, 2 * std::numbers::pi * largest + dt);
    EXPECT_GT(length, 2 * std::numbers::pi * smallest - margin * radius);

    // Halves that reach the box edge end there; the second-order step may
    // find its midpoint beyond the grid, where the field reads as zero.
    for (const auto& line : lines)
        for (const TTraceStatus end : {line.front().Status, line.back().Status})
            EXPECT_TRUE(end == tsTurned || end == tsRunning || end == tsZeroVelocity) << int(end);
}

class VortexRings : public ::testing::TestWithParam<float> {};

TEST_P(VortexRings, AreSpacedAsDSepAsksHoweverSmall) {
    // The middle of the [-1, 1]^2 vortex, about 0.48 wide. Each complete
    // ring (a streamline that ends by turning at both ends) is a circle
    // about the centre; neighbouring rings lie a seed distance apart.
    const float dSep = GetParam();
    const TFlow flow = Vortex();
    TRungeKutta2Integrator engine(flow.Grid, flow.Data, MakePoint(24, 24), MakePoint(39, 39), dSep / 8, dSep, 0.5f);
    engine.ComputeStreamlines(flow.SeedAt(35, 31));
    std::vector<double> radii;
    for (const auto& line : AllStreamlines(engine)) {
        if (line.front().Status != tsTurned || line.back().Status != tsTurned) continue;
        std::vector<double> distances;
        for (const TStreamSample& sample : line) distances.push_back(Distance(sample.Pos, Vector2(0, 0)));
        std::nth_element(distances.begin(), distances.begin() + distances.size() / 2, distances.end());
        radii.push_back(distances[distances.size() / 2]);
    }
    std::sort(radii.begin(), radii.end());
    ASSERT_GE(radii.size(), static_cast<std::size_t>(0.2 / (1.25 * dSep)));
    ASSERT_GE(radii.size(), 2u);
    for (std::size_t n = 1; n < radii.size(); ++n) {
        EXPECT_GT(radii[n] - radii[n - 1], dSep) << "between rings " << n - 1 << " and " << n;
        EXPECT_LT(radii[n] - radii[n - 1], 1.25 * dSep) << "between rings " << n - 1 << " and " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(DSep, VortexRings, ::testing::Values(0.1f, 0.05f, 0.02f, 0.01f, 0.005f),
                         [](const auto& info) { return "Thousandths" + std::to_string(std::lround(info.param * 1000)); });

TEST_P(PlacementKinds, ScanResumesAtTheSampleWhoseLeftSideSeeded) {
    const TFlow flow = Vortex();
    const float dSep = 0.1f;
    auto engine = WholeGridEngine(GetParam(), flow, 0.01f, dSep, 0.5f);
    engine->ComputeStreamlines(flow.SeedAt(50, 31));
    const TLines lines = AllStreamlines(*engine);
    ASSERT_GT(lines.size(), 2u);
    // Streamline 1 starts on the left of sample 0 of streamline 0 (inwards in
    // this counter-clockwise flow), streamline 2 on the right of that same sample.
    const TStreamSample& sample = lines[0][0];
    const float s = SeedDistance(dSep);
    const TVector2 left = VecAdd(sample.Pos, VecScale(sample.Normal, s));
    const TVector2 right = VecAdd(sample.Pos, VecScale(VecNegate(sample.Normal), s));
    EXPECT_LT(std::hypot(left.x, left.y), std::hypot(sample.Pos.x, sample.Pos.y));
    EXPECT_LT(NearestDistance(lines[1], left), 1e-6);
    EXPECT_LT(NearestDistance(lines[2], right), 1e-6);
}

// ---------------------------------------------------------------- how halves end

// Flow towards the x axis: streamlines y = y0 * exp(-(x - x0)) crowd in on
// the axis, which is itself a streamline.
TFlow ConvergingFlow() {
    return MakeFlow(41, 21, RegularPoints(0, -1, 0.1f), [](int32_t, int32_t, TVector2 p) { return Vector2(1, -p.y); });
}

TEST_P(PlacementKinds, HalfBlockedByAnotherStreamlineEndsRunning) {
    const TFlow flow = ConvergingFlow();
    const float dt = 0.02f;
    auto engine = WholeGridEngine(GetParam(), flow, dt, 0.1f, 0.5f);
    ASSERT_TRUE(engine->TraceFromSeed(flow.SeedAt(0, 10)));
    ASSERT_TRUE(engine->TraceFromSeed(flow.SeedAt(5, 15)));
    const auto blocked = engine->Streamline(1);
    const TStreamSample& last = blocked.back();
    EXPECT_EQ(last.Status, tsRunning);
    // It stopped inside the box, next to the axis, not at the box's edge.
    EXPECT_LT(last.Pos.x, 4.0f - 10 * dt);
    EXPECT_LT(last.Pos.y, 0.05f + dt);
    EXPECT_GT(last.Pos.y, 0.05f - dt);
}

TEST_P(PlacementKinds, HalfMeetingAVanishingFieldEndsWithZeroVelocity) {
    // Rightward flow up to grid column 4, no flow from column 5 on.
    const TFlow flow = MakeFlow(10, 10, RegularPoints(0, 0, 1), [](int32_t i, int32_t, TVector2) {
        return i <= 4 ? Vector2(1, 0) : Vector2(0, 0);
    });
    // The working region leaves a column of the grid on either side, so that
    // no step samples beyond the grid.
    auto engine = MakeEngine(GetParam(), flow, MakePoint(1, 1), MakePoint(8, 8), 0.5f, 1.0f, 0.5f);
    ASSERT_TRUE(engine->TraceFromSeed(flow.SeedAt(2, 5)));
    const auto line = engine->Streamline(0);
    EXPECT_EQ(line.back().Status, tsZeroVelocity);
    EXPECT_EQ(line.back().Pos, Vector2(5, 5));
    EXPECT_EQ(line.front().Status, tsRunning);
    EXPECT_EQ(line.front().Pos, Vector2(1, 5));
}

struct TUnusableSeedCase {
    const char* Name;
    TSeedPoint Seed;
};

class UnusableSeed : public ::testing::TestWithParam<TUnusableSeedCase> {};

TEST_P(UnusableSeed, PlacesNothing) {
    const TFlow flow = MakeFlow(10, 10, RegularPoints(0, 0, 1), [](int32_t i, int32_t, TVector2) {
        return i <= 4 ? Vector2(1, 0) : Vector2(0, 0);
    });
    TRungeKutta2Integrator engine(flow.Grid, flow.Data, MakePoint(1, 1), MakePoint(8, 8), 0.5f, 1.0f, 0.5f);
    engine.ComputeStreamlines(GetParam().Seed);
    EXPECT_EQ(engine.StreamlineCount(), 0u);
    EXPECT_TRUE(engine.Rejected().empty());
    EXPECT_EQ(engine.SepGrid().EntryCount(), 0u);
}

constexpr int32_t kHugeIndex = std::numeric_limits<int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Seeds, UnusableSeed,
    ::testing::Values(TUnusableSeedCase{"ZeroVelocity", {7, 5, {7, 5, 0}}},
                      TUnusableSeedCase{"OutsideTheBox", {3, 3, {50, 50, 0}}},
                      TUnusableSeedCase{"OutsideTheIndexRange", {0, 5, {0, 5, 0}}},
                      TUnusableSeedCase{"FarOutsideTheIndexRange", {kHugeIndex, -kHugeIndex - 1, {3, 3, 0}}},
                      TUnusableSeedCase{"NaNPosition", {3, 3, {std::numeric_limits<float>::quiet_NaN(), 3, 0}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_P(PlacementKinds, BothHalvesEndingAtTheSeedLeaveASingleSample) {
    const TFlow flow = RightwardFlow();
    auto engine = WholeGridEngine(GetParam(), flow, 10.0f, 0.2f, 0.5f);
    const TSeedPoint seed = flow.SeedAt(10, 10);
    engine->ComputeStreamlines(seed);
    ASSERT_EQ(engine->StreamlineCount(), 1u);
    ASSERT_EQ(engine->Streamline(0).size(), 1u);
    EXPECT_EQ(engine->Streamline(0)[0].Pos, Vector2(seed.Pos.x, seed.Pos.y));
}

TEST_P(PlacementKinds, TwoSampleStreamlineProposesNothing) {
    const TFlow flow = RightwardFlow();
    // From x = -0.5 a step of 1.2 reaches 0.7; the next leaves the box either way.
    auto engine = WholeGridEngine(GetParam(), flow, 1.2f, 0.2f, 0.5f);
    engine->ComputeStreamlines(flow.SeedAt(5, 10));
    ASSERT_EQ(engine->StreamlineCount(), 1u);
    EXPECT_EQ(engine->Streamline(0).size(), 2u);
}

TEST_P(PlacementKinds, ThreeSampleStreamlinesSeedFromTheirFirstSampleOnly) {
    const TFlow flow = RightwardFlow();
    auto engine = WholeGridEngine(GetParam(), flow, 0.65f, 0.2f, 0.5f);
    const TSeedPoint seed = flow.SeedAt(6, 10);
    engine->ComputeStreamlines(seed);
    EXPECT_EQ(engine->StreamlineCount(), 9u);
    for (const auto& line : AllStreamlines(*engine)) {
        ASSERT_EQ(line.size(), 3u);
        EXPECT_EQ(line[0].Pos.x, seed.Pos.x);
    }
}

TEST_P(PlacementKinds, NegativeDtRunsAgainstTheFlow) {
    const TFlow flow = RightwardFlow();
    auto engine = WholeGridEngine(GetParam(), flow, -0.05f, 0.2f, 0.5f);
    engine->ComputeStreamlines(flow.SeedAt(10, 10));
    ASSERT_EQ(engine->StreamlineCount(), 9u);
    for (const auto& line : AllStreamlines(*engine)) {
        ASSERT_GT(line.size(), 30u);
        for (std::size_t k = 1; k < line.size(); ++k) EXPECT_LT(line[k].Pos.x, line[k - 1].Pos.x);
    }
}

// ---------------------------------------------------------------- rejected candidates

// Rightward flow below y = 5, none from grid row 6 up: candidates in the
// still region start no streamline.
TFlow HalfStillFlow() {
    return MakeFlow(10, 10, RegularPoints(0, 0, 1), [](int32_t, int32_t j, TVector2) {
        return j <= 5 ? Vector2(1, 0) : Vector2(0, 0);
    });
}

TEST_P(PlacementKinds, FailedCandidatesAreRememberedAndTriedOnce) {
    const TFlow flow = HalfStillFlow();
    auto engine = WholeGridEngine(GetParam(), flow, 0.5f, 1.0f, 0.5f);
    engine->ComputeStreamlines(flow.SeedAt(0, 2));
    const auto& rejected = engine->Rejected();
    ASSERT_GT(rejected.size(), 5u);
    for (std::size_t a = 0; a < rejected.size(); ++a) {
        EXPECT_GE(rejected[a].Pos.y, 6.0f);
        EXPECT_EQ(rejected[a].Pos.z, 1.0f);
        EXPECT_FALSE(engine->IsNewSeed(rejected[a]));
        for (std::size_t b = a + 1; b < rejected.size(); ++b)
            EXPECT_FALSE(TIntegrator::SameCell(rejected[a], rejected[b]) &&
                         TIntegrator::SamePosition(rejected[a].Pos, rejected[b].Pos));
    }
    for (const auto& line : AllStreamlines(*engine))
        for (const TStreamSample& sample : line) EXPECT_LT(sample.Pos.y, 6.0f);
}

struct TNewSeedCase {
    const char* Name;
    int32_t DeltaI, DeltaJ;
    float DeltaX, DeltaZ;
    bool New;
};

class IsNewSeed : public ::testing::TestWithParam<TNewSeedCase> {};

TEST_P(IsNewSeed, MatchesByCellAndPosition) {
    const TFlow flow = HalfStillFlow();
    TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), 0.5f, 1.0f, 0.5f);
    engine.ComputeStreamlines(flow.SeedAt(0, 2));
    ASSERT_FALSE(engine.Rejected().empty());
    const TNewSeedCase& c = GetParam();
    TSeedPoint q = engine.Rejected().back();
    q.I += c.DeltaI;
    q.J += c.DeltaJ;
    q.Pos.x += c.DeltaX;
    q.Pos.z += c.DeltaZ;
    EXPECT_EQ(engine.IsNewSeed(q), c.New);
}

INSTANTIATE_TEST_SUITE_P(Candidates, IsNewSeed,
                         ::testing::Values(TNewSeedCase{"Identical", 0, 0, 0, 0, false},
                                           TNewSeedCase{"OtherI", 1, 0, 0, 0, true},
                                           TNewSeedCase{"OtherJ", 0, -1, 0, 0, true},
                                           TNewSeedCase{"WithinTolerance", 0, 0, 5e-7f, 0, false},
                                           TNewSeedCase{"BeyondTolerance", 0, 0, 1e-5f, 0, true},
                                           TNewSeedCase{"ThirdComponentIgnored", 0, 0, 0, 4, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TSamePositionCase {
    const char* Name;
    TVector3 A, B;
    bool Same;
};

class SamePosition : public ::testing::TestWithParam<TSamePositionCase> {};

TEST_P(SamePosition, StrictToleranceInXAndY) {
    EXPECT_EQ(TIntegrator::SamePosition(GetParam().A, GetParam().B), GetParam().Same);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, SamePosition,
    ::testing::Values(TSamePositionCase{"Equal", {1, 2, 0}, {1, 2, 0}, true},
                      TSamePositionCase{"CloseInX", {0, 0, 0}, {5e-7f, 0, 0}, true},
                      TSamePositionCase{"ExactlyTheToleranceApart", {0, 0, 0}, {0, 1e-6f, 0}, false},
                      TSamePositionCase{"FarInY", {0, 0, 0}, {0, 2e-6f, 0}, false},
                      TSamePositionCase{"ThirdComponentIgnored", {3, 4, 1}, {3, 4, -7}, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- every trace ends

TEST_P(PlacementKinds, ZeroDtStalls) {
    const TFlow flow = RightwardFlow();
    auto engine = WholeGridEngine(GetParam(), flow, 0.0f, 0.2f, 0.5f);
    engine->ComputeStreamlines(flow.SeedAt(10, 10));
    ASSERT_EQ(engine->StreamlineCount(), 1u);
    ASSERT_EQ(engine->Streamline(0).size(), 1u);
    EXPECT_EQ(engine->Streamline(0)[0].Status, tsStalled);
}

TEST_P(PlacementKinds, DtBelowTheCoordinatesPrecisionStalls) {
    // Coordinates around 1e6 are 1/16 apart as floats; a step of 1e-3 is lost.
    const TFlow flow = MakeFlow(10, 10, RegularPoints(1e6f, 1e6f, 1), ConstantVelocity(Vector2(1, 1)));
    auto engine = WholeGridEngine(GetParam(), flow, 1e-3f, 1.0f, 0.5f);
    engine->ComputeStreamlines(flow.SeedAt(4, 4));
    ASSERT_EQ(engine->StreamlineCount(), 1u);
    ASSERT_EQ(engine->Streamline(0).size(), 1u);
    EXPECT_EQ(engine->Streamline(0)[0].Status, tsStalled);
}

// The flow runs right up to grid column 4 and left from column 5 on: between
// them it reverses exactly at every step and never turns.
TFlow OpposingFlows() {
    return MakeFlow(10, 10, RegularPoints(0, 0, 1), [](int32_t i, int32_t, TVector2) {
        return i <= 4 ? Vector2(1, 0) : Vector2(-1, 0);
    });
}

TEST_P(PlacementKinds, ExactlyReversingFieldStallsOnItsFirstReturn) {
    const TFlow flow = OpposingFlows();
    const float dt = 0.3f;
    auto engine = WholeGridEngine(GetParam(), flow, dt, 1.0f, 0.5f);
    const THalfStreamline forward = engine->Trace(flow.SeedAt(4, 5), dt);
    // From x = 4 towards x = 4.5, where the flow reverses, then to and fro
    // across it: the step from the last sample returns to the one before it.
    ASSERT_GE(forward.size(), 3u);
    EXPECT_LE(forward.size(), 5u);
    for (std::size_t k = 0; k + 1 < forward.size(); ++k) EXPECT_EQ(forward[k].Status, tsRunning);
    EXPECT_EQ(forward.back().Status, tsStalled);
    const TVector2 last = forward.back().Pos, before = forward[forward.size() - 2].Pos;
    EXPECT_NEAR(std::fabs(last.x - before.x), dt, 1e-6);
    EXPECT_GT(std::min(last.x, before.x), 4.0f);
    EXPECT_LT(std::max(last.x, before.x), 5.0f);
    EXPECT_EQ(last.y, 5.0f);
    // A whole placement in this field ends as well, every streamline at the line.
    auto placement = WholeGridEngine(GetParam(), flow, dt, 1.0f, 0.5f);
    placement->ComputeStreamlines(flow.SeedAt(2, 5));
    EXPECT_GT(placement->StreamlineCount(), 1u);
    EXPECT_EQ(placement->Streamline(0).back().Status, tsStalled);
}

TEST_P(PlacementKinds, NearlyReversingFieldStallsWithinTwoProgressWindows) {
    // As above with a slight upward drift: the trace swings across x = 4.5
    // at every step and creeps upwards, never returning to a position exactly.
    const TFlow flow = MakeFlow(10, 10, RegularPoints(0, 0, 1), [](int32_t i, int32_t, TVector2) {
        return Vector2(i <= 4 ? 1.0f : -1.0f, 0.01f);
    });
    const float dt = 0.3f;
    auto engine = WholeGridEngine(GetParam(), flow, dt, 1.0f, 0.5f);
    const THalfStreamline forward = engine->Trace(flow.SeedAt(4, 5), dt);
    // Progress is checked at the end of every window; the first, which
    // starts from the seed at x = 4, may just pass.
    const std::size_t window = engine->ProgressWindow();
    ASSERT_LE(forward.size(), 2 * window);
    EXPECT_EQ(forward.size() % window, 0u);
    for (std::size_t k = 0; k + 1 < forward.size(); ++k) EXPECT_EQ(forward[k].Status, tsRunning);
    EXPECT_EQ(forward.back().Status, tsStalled);
    EXPECT_GT(forward.back().Pos.y, 5.0f);
    EXPECT_LT(forward.back().Pos.y, 5.5f);
}

TEST_P(PlacementKinds, MeanderingStreamlineIsNotCutShort) {
    // y = 0.2 sin(k x) with a wavelength of 0.4: the streamline swings up to
    // 72 degrees either way, is more than twice as long as the box is wide
    // and still ends at the far side of the box.
    constexpr double kWave = 2 * std::numbers::pi / 0.4;
    const TFlow flow = MakeFlow(401, 21, [](int32_t i, int32_t j) { return Vector2(0.01f * i, -0.5f + 0.05f * j); },
                                [](int32_t, int32_t, TVector2 p) {
                                    return Vector2(1, static_cast<float>(0.2 * kWave * std::cos(kWave * p.x)));
                                });
    const float dt = 0.002f;
    // The region stops short of the grid's last columns so that no step samples beyond the grid.
    auto engine = MakeEngine(GetParam(), flow, MakePoint(0, 0), MakePoint(390, 20), dt, 0.1f, 0.5f);
    const THalfStreamline forward = engine->Trace(flow.SeedAt(10, 14), dt);
    ASSERT_FALSE(forward.empty());
    EXPECT_EQ(forward.back().Status, tsRunning);
    EXPECT_GT(forward.back().Pos.x + dt, 3.9f);
    EXPECT_GT(forward.size() * static_cast<double>(dt), 2 * 3.9);
    EXPECT_LT(forward.size(), engine->StepLimit());
}

// ---------------------------------------------------------------- recording order

// Whether the cells of two separation grids hold the same entries in the same order.
::testing::AssertionResult SameEntries(const TDSepGrid& a, const TDSepGrid& b) {
    if (a.Columns() != b.Columns() || a.Rows() != b.Rows()) return ::testing::AssertionFailure() << "other cells";
    for (int32_t row = 0; row < static_cast<int32_t>(a.Rows()); ++row)
        for (int32_t column = 0; column < static_cast<int32_t>(a.Columns()); ++column) {
            const auto ea = a.CellEntries(MakePoint(column, row)), eb = b.CellEntries(MakePoint(column, row));
            const auto same = [](const TSepEntry& x, const TSepEntry& y) { return x.Id == y.Id && x.Pos == y.Pos; };
            if (!std::equal(ea.begin(), ea.end(), eb.begin(), eb.end(), same))
                return ::testing::AssertionFailure() << "cell (" << column << ", " << row << ") differs";
        }
    return ::testing::AssertionSuccess();
}

TEST_P(PlacementKinds, SeparationGridHoldsEachForwardHalfBeforeItsBackwardHalf) {
    const TGyreRun run = RunGyre(GetParam(), MakePoint(0, 0), MakePoint(127, 63), 0.005f);
    const TIntegrator& engine = *run.Engine;
    ASSERT_GT(run.Lines.size(), 10u);
    // Every sample recorded again, streamline by streamline: from the seed
    // forwards, then from the seed (recorded by either half) backwards.
    TDSepGrid expected(ToHomogeneous(engine.SepGrid().BoxMin()), engine.SepGrid().DSep(), engine.SepGrid().DTest(),
                       ToHomogeneous(engine.SepGrid().BoxMax()));
    for (std::size_t n = 0; n < run.Lines.size(); ++n) {
        const std::vector<TStreamSample>& line = run.Lines[n];
        const TVector3 seed = engine.Seeds()[n].Pos;
        const std::size_t k = IndexOfPosition(line, Vector2(seed.x, seed.y));
        ASSERT_LT(k, line.size()) << "streamline " << n;
        const auto id = static_cast<int32_t>(n);
        for (std::size_t m = k; m < line.size(); ++m) ASSERT_TRUE(expected.Record(id, line[m].Pos));
        for (std::size_t m = k + 1; m-- > 0;) ASSERT_TRUE(expected.Record(id, line[m].Pos));
    }
    EXPECT_EQ(expected.EntryCount(), engine.SepGrid().EntryCount());
    EXPECT_TRUE(SameEntries(expected, engine.SepGrid()));
}

// Rightward flow over a 3 x 2 box, turned up by a field so strong at its
// left end (x <= 0.2) that its length passes the float range there.
TFlow FlowOverflowingOnTheLeft() {
    constexpr float kHuge = 3e38f;
    return MakeFlow(31, 21, RegularPoints(0, 0, 0.1f), [](int32_t i, int32_t, TVector2) {
        return i <= 2 ? Vector2(kHuge, kHuge) : Vector2(1, 0);
    });
}

TEST_P(PlacementKinds, FailingBackwardHalfFailsAsWhenTracedAfterTheForwardHalf) {
    const TFlow flow = FlowOverflowingOnTheLeft();
    constexpr float kDt = 0.05f;
    const TSeedPoint seed = flow.SeedAt(15, 10);
    // The two halves one after the other.
    const auto reference = WholeGridEngine(GetParam(), flow, kDt, 0.3f, 0.5f);
    const std::size_t forwardSamples = reference->Trace(seed, kDt).size();
    std::string expectedError;
    try {
        reference->Trace(seed, -kDt);
    } catch (const EQuorvelError& error) {
        expectedError = error.what();
    }
    ASSERT_EQ(expectedError, "Floating point overflow while normalising a vector");
    ASSERT_GT(reference->SepGrid().EntryCount(), forwardSamples + 1);
    const auto engine = WholeGridEngine(GetParam(), flow, kDt, 0.3f, 0.5f);
    try {
        engine->ComputeStreamlines(seed);
        FAIL() << "the overflow went unnoticed";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(error.what(), expectedError);
    }
    EXPECT_EQ(engine->StreamlineCount(), 0u);
    EXPECT_EQ(engine->SepGrid().EntryCount(), reference->SepGrid().EntryCount());
    EXPECT_TRUE(SameEntries(engine->SepGrid(), reference->SepGrid()));
}

TEST(Streamline, UnknownNumberRaises) {
    const TFlow flow = RightwardFlow();
    TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), 0.05f, 0.2f, 0.5f);
    try {
        engine.Streamline(0);
        FAIL() << "an empty engine returned a streamline";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(), "There is no streamline 0: the engine holds 0");
    }
}

TEST(JoinHalves, BackwardReversedThenForwardWithTheSeedOnce) {
    const TFlow flow = RightwardFlow();
    TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), 0.05f, 0.2f, 0.5f);
    auto sample = [](float x) { return TStreamSample{0, 0, Vector2(x, 0), Vector2(0, 1), tsRunning}; };
    const THalfStreamline forward{sample(0), sample(1), sample(2)};
    const THalfStreamline backward{sample(0), sample(-1), sample(-2)};
    EXPECT_FALSE(engine.JoinHalves({}, {}));
    EXPECT_EQ(engine.StreamlineCount(), 0u);
    ASSERT_TRUE(engine.JoinHalves(forward, backward));
    ASSERT_TRUE(engine.JoinHalves({}, backward));
    ASSERT_TRUE(engine.JoinHalves(forward, {}));
    ASSERT_EQ(engine.StreamlineCount(), 3u);
    const std::vector<std::vector<float>> expected{{-2, -1, 0, 1, 2}, {-2, -1, 0}, {0, 1, 2}};
    for (std::size_t n = 0; n < expected.size(); ++n) {
        const auto line = engine.Streamline(n);
        ASSERT_EQ(line.size(), expected[n].size());
        for (std::size_t k = 0; k < line.size(); ++k) EXPECT_EQ(line[k].Pos.x, expected[n][k]);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlacementKinds, ::testing::Values(TKind::Euler, TKind::RungeKutta2), KindName);

// ---------------------------------------------------------------- from many seeds

// A gyre of tools/fields.h, where streamlines curve and end in many ways.
TFlow CurvedGyre() {
    TFieldOptions options;
    options.DimX = 48;
    options.DimY = 24;
    return FlowFromFields(options);
}

TEST_P(PlacementKinds, TheSeedsOfAPlacementPlaceItAgain) {
    const TFlow flow = CurvedGyre();
    auto first = WholeGridEngine(GetParam(), flow, 0.01f, 0.08f, 0.5f);
    ASSERT_TRUE(first->ComputeStreamlines(flow.SeedAt(20, 10)));
    ASSERT_EQ(first->Seeds().size(), first->StreamlineCount());
    ASSERT_GT(first->StreamlineCount(), 10u);
    auto again = WholeGridEngine(GetParam(), flow, 0.01f, 0.08f, 0.5f);
    ASSERT_TRUE(again->ComputeStreamlinesFrom(first->Seeds()));
    const TLines expected = AllStreamlines(*first);
    const TLines placed = AllStreamlines(*again);
    ASSERT_EQ(placed.size(), expected.size());
    for (std::size_t n = 0; n < placed.size(); ++n) {
        ASSERT_EQ(placed[n].size(), expected[n].size()) << "streamline " << n;
        for (std::size_t k = 0; k < placed[n].size(); ++k)
            ASSERT_EQ(placed[n][k].Pos, expected[n][k].Pos) << "streamline " << n << ", sample " << k;
    }
}

TEST_P(PlacementKinds, SeedsNoLongerFreeAreSkippedAndTheGapsFilled) {
    const TFlow flow = RightwardFlow();
    const float dSep = 0.2f;
    auto engine = WholeGridEngine(GetParam(), flow, dSep / 8, dSep, 0.5f);
    // The second seed lies within dSep of the first one's streamline.
    const TSeedPoint seeds[] = {flow.SeedAt(10, 10), {10, 10, Vector3(0.05f, 0.1f, 1.0f)}};
    ASSERT_TRUE(engine->ComputeStreamlinesFrom(seeds));
    const TLines lines = AllStreamlines(*engine);
    // The first seed's streamline, then the scan's beside it, as from it alone.
    auto alone = WholeGridEngine(GetParam(), flow, dSep / 8, dSep, 0.5f);
    alone->ComputeStreamlines(flow.SeedAt(10, 10));
    EXPECT_EQ(lines.size(), alone->StreamlineCount());
    EXPECT_EQ(engine->Seeds().front().Pos.y, flow.SeedAt(10, 10).Pos.y);
    for (const TSeedPoint& seed : engine->Seeds()) EXPECT_NE(seed.Pos.y, 0.1f);
}

}  // namespace
