#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "flow_fixtures.h"
#include "streamlines/ess.h"

namespace {

// A 10 x 10 grid with unit spacing from the origin, so that grid point (i, j)
// lies at (i, j).
TFlow UnitGrid(const TVelocityFunction& velocity) { return MakeFlow(10, 10, RegularPoints(0, 0, 1), velocity); }

// ---------------------------------------------------------------- index range

struct TRangeCase {
    const char* Name;
    // Lo and Hi both belong to the range; Lo > Hi describes an empty one.
    int32_t V, Lo, Hi;
    bool Inside;
};

class IndexRange : public ::testing::TestWithParam<TRangeCase> {};

TEST_P(IndexRange, BothBoundsInclusive) {
    const TRangeCase& c = GetParam();
    EXPECT_EQ(TIntegrator::InIndexRange(c.V, c.Lo, c.Hi), c.Inside);
}

// EmptyRange uses V = 3 with bounds 4 and 3: the value equals the upper bound but lies below the
// lower one, so both comparisons have to hold for a value to be inside.
INSTANTIATE_TEST_SUITE_P(Values, IndexRange,
                         ::testing::Values(TRangeCase{"Inside", 3, 1, 5, true},
                                           TRangeCase{"LowerBound", 1, 1, 5, true},
                                           TRangeCase{"UpperBound", 5, 1, 5, true},
                                           TRangeCase{"Below", 0, 1, 5, false},
                                           TRangeCase{"Above", 6, 1, 5, false},
                                           TRangeCase{"EmptyRange", 3, 4, 3, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- construction

TEST(Integrator, BoxCornersAreTheRegionsCornerGridPoints) {
    const TFlow flow = UnitGrid(ConstantVelocity(Vector2(1, 0)));
    // Different i and j bounds make a swap of the two axes show up in the corners.
    const TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(2, 3), MakePoint(7, 8), 0.5f, 1.0f, 0.5f);
    EXPECT_EQ(engine.SepGrid().BoxMin(), Vector2(2, 3));
    EXPECT_EQ(engine.SepGrid().BoxMax(), Vector2(7, 8));
    EXPECT_EQ(engine.IndexMin(), MakePoint(2, 3));
    EXPECT_EQ(engine.IndexMax(), MakePoint(7, 8));
    EXPECT_EQ(engine.Dt(), 0.5f);
    EXPECT_EQ(engine.StreamlineCount(), 0u);
    EXPECT_TRUE(engine.Rejected().empty());
}

TEST(Integrator, WorkingRegionIsClampedToTheGrid) {
    const TFlow flow = UnitGrid(ConstantVelocity(Vector2(1, 0)));
    // Both corners lie outside the grid, so each of the four bounds has to be clamped: (-3, -2)
    // becomes (0, 0) and (20, 30) becomes (9, 9).
    const TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(-3, -2), MakePoint(20, 30), 0.5f, 1.0f, 0.5f);
    EXPECT_EQ(engine.IndexMin(), MakePoint(0, 0));
    EXPECT_EQ(engine.IndexMax(), MakePoint(9, 9));
    EXPECT_EQ(engine.SepGrid().BoxMax(), Vector2(9, 9));
}

TEST(Integrator, StepLimitGrowsWithTheBoxAndShrinksWithDt) {
    const TFlow flow = UnitGrid(ConstantVelocity(Vector2(1, 0)));
    // The negative dt shows that the limit depends on the size of the step and not its sign. The 9
    // x 9 box has a perimeter of 36, which is 72 steps of 0.5; the limit is kStepLimitPerimeters
    // times that plus the fixed allowance.
    const TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(0, 0), MakePoint(9, 9), -0.5f, 1.0f, 0.5f);
    const double perimeter = 4 * 9.0;
    EXPECT_EQ(engine.StepLimit(), static_cast<std::size_t>(TIntegrator::kStepLimitPerimeters * perimeter / 0.5 +
                                                           TIntegrator::kStepLimitAllowance));
    // With dt 0 the perimeter cannot be expressed in steps, so the limit becomes the largest
    // size_t instead of a division by zero.
    const TEulerIntegrator still(flow.Grid, flow.Data, MakePoint(0, 0), MakePoint(9, 9), 0.0f, 1.0f, 0.5f);
    EXPECT_EQ(still.StepLimit(), std::numeric_limits<std::size_t>::max());
}

// The window is the number of steps that cover 2 * DSep at |Dt| per step, rounded up and never
// below 8.
struct TProgressWindowCase {
    const char* Name;
    float Dt, DSep;
    std::size_t Window;
};

class ProgressWindow : public ::testing::TestWithParam<TProgressWindowCase> {};

TEST_P(ProgressWindow, WalksTwoSeparationsInAtLeastEightSteps) {
    const TFlow flow = UnitGrid(ConstantVelocity(Vector2(1, 0)));
    const TProgressWindowCase& c = GetParam();
    const TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(0, 0), MakePoint(9, 9), c.Dt, c.DSep, 0.5f);
    EXPECT_EQ(engine.ProgressWindow(), c.Window);
}

// Worked out: 2 / 0.015625 = 128; 4 / 0.3 = 13.3, rounded up to 14; 2 / 0.25 = 8 for the negative
// step; 2 / 0.5 = 4, raised to the minimum of 8. A zero step covers no distance, so its window is
// the largest size_t.
INSTANTIATE_TEST_SUITE_P(
    Steps, ProgressWindow,
    ::testing::Values(TProgressWindowCase{"ShortSteps", 0.015625f, 1.0f, 128},
                      TProgressWindowCase{"PartStepsRoundUp", 0.3f, 2.0f, 14},
                      TProgressWindowCase{"NegativeDt", -0.25f, 1.0f, 8},
                      TProgressWindowCase{"LongStepsTakeEight", 0.5f, 1.0f, 8},
                      TProgressWindowCase{"ZeroDtChecksNever", 0.0f, 1.0f, std::numeric_limits<std::size_t>::max()}),
    [](const auto& info) { return std::string(info.param.Name); });

// The expected distance is 1.125 * DSep, compared exactly, so the rounding to float must match
// too. For example, 64 gives 72.
struct TSeedDistanceCase {
    const char* Name;
    float DSep;
    float Expected;
};

class SeedDistance : public ::testing::TestWithParam<TSeedDistanceCase> {};

TEST_P(SeedDistance, IsDSepAndAnEighth) {
    const TFlow flow = UnitGrid(ConstantVelocity(Vector2(1, 0)));
    const TSeedDistanceCase& c = GetParam();
    // A region of one cell keeps the separation grid small for the smallest dSep: side 1 at 0.004
    // is about 250 separation cells, where side 9 would be about 2250.
    const TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(0, 0), MakePoint(1, 1), 0.1f, c.DSep, 0.5f);
    EXPECT_EQ(engine.SeedDistance(), c.Expected);
}

// At the default dSep 0.8 the distance is the very float that dSep + 0.1 gives.
INSTANTIATE_TEST_SUITE_P(
    DSep, SeedDistance,
    ::testing::Values(TSeedDistanceCase{"DefaultAsDSepPlusATenth", 0.8f, static_cast<float>(static_cast<double>(0.8f) + 0.1)},
                      TSeedDistanceCase{"Small", 0.004f, static_cast<float>(1.125 * static_cast<double>(0.004f))},
                      TSeedDistanceCase{"Large", 64.0f, 72.0f}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Integrator, ZeroDSepFailsConstruction) {
    const TFlow flow = UnitGrid(ConstantVelocity(Vector2(1, 0)));
    try {
        // The constructor itself has to raise, since the separation grid needs 1 / dSep before any
        // streamline is computed.
        TRungeKutta2Integrator engine(flow.Grid, flow.Data, MakePoint(0, 0), MakePoint(9, 9), 0.5f, 0.0f, 0.5f);
        FAIL() << "a zero dSep was accepted";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(),
                     "Floating point division by zero while computing 1 / dSep for the separation grid");
    }
}

// Corners that leave no grid point to work on, either because minimum and maximum are inverted on
// one axis or because the region misses the grid altogether.
struct TEmptyRegionCase {
    const char* Name;
    TPoint IndexMin, IndexMax;
};

class EmptyWorkingRegion : public ::testing::TestWithParam<TEmptyRegionCase> {};

// An empty region is valid input and not an error: the engine constructs, and seeding it leaves no
// streamline, no rejected seed and no entry in the separation grid.
TEST_P(EmptyWorkingRegion, ConstructsAndPlacesNothing) {
    const TFlow flow = UnitGrid(ConstantVelocity(Vector2(1, 0)));
    TRungeKutta2Integrator engine(flow.Grid, flow.Data, GetParam().IndexMin, GetParam().IndexMax, 0.5f, 1.0f,
                                  0.5f);
    // The seeds run from one column before the grid to one past it, so neither border may attract
    // a seed into an empty region.
    for (int32_t i = -1; i <= 10; ++i) engine.ComputeStreamlines(flow.SeedAt(i, 5));
    EXPECT_EQ(engine.StreamlineCount(), 0u);
    EXPECT_TRUE(engine.Rejected().empty());
    EXPECT_EQ(engine.SepGrid().EntryCount(), 0u);
}

// The last two regions test clamping: it must leave a region that misses the grid empty and not
// turn it into a border point.
INSTANTIATE_TEST_SUITE_P(
    Regions, EmptyWorkingRegion,
    ::testing::Values(TEmptyRegionCase{"InvertedI", MakePoint(5, 2), MakePoint(4, 8)},
                      TEmptyRegionCase{"InvertedJ", MakePoint(2, 5), MakePoint(8, 4)},
                      TEmptyRegionCase{"BeyondTheGrid", MakePoint(12, 12), MakePoint(20, 20)},
                      TEmptyRegionCase{"BeforeTheGrid", MakePoint(-9, -9), MakePoint(-1, -1)}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- LocateCell

struct TLocateCase {
    // A walk starts at grid point Start and looks for the position P. Each component of Dir is -1,
    // 0 or 1 and gives the way the walk may go along that axis, 0 meaning that it stays.
    const char* Name;
    TVector2 P;
    TPoint Start, Dir, Expected;
};

class LocateCell : public ::testing::TestWithParam<TLocateCase> {};

// Working region (1, 1) .. (8, 8) of the 10 x 10 unit grid.
TEST_P(LocateCell, WalksWithinTheWorkingRegion) {
    const TLocateCase& c = GetParam();
    const TFlow flow = UnitGrid(ConstantVelocity(Vector2(1, 0)));
    const TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(1, 1), MakePoint(8, 8), 0.5f, 1.0f, 0.5f);
    EXPECT_EQ(engine.LocateCell(c.P, c.Start, c.Dir), c.Expected);
}

// The smallest float above 3. Together with the case at exactly 3 it fixes the comparison as
// strict: a position on the next grid point does not move the walk there.
const float kJustBeyondThree = std::nextafter(3.0f, 4.0f);

INSTANTIATE_TEST_SUITE_P(
    Walks, LocateCell,
    ::testing::Values(
        TLocateCase{"NoDirectionKeepsStart", Vector2(5.5f, 5.5f), MakePoint(2, 2), MakePoint(0, 0), MakePoint(2, 2)},
        TLocateCase{"OnNextGridPointStays", Vector2(3.0f, 2.5f), MakePoint(2, 2), MakePoint(1, 0), MakePoint(2, 2)},
        TLocateCase{"JustBeyondNextGridPointMoves", Vector2(kJustBeyondThree, 2.5f), MakePoint(2, 2),
                    MakePoint(1, 0), MakePoint(3, 2)},
        TLocateCase{"WalksTwoPoints", Vector2(4.5f, 2.5f), MakePoint(2, 2), MakePoint(1, 0), MakePoint(4, 2)},
        TLocateCase{"WalksThreePoints", Vector2(2.5f, 5.5f), MakePoint(2, 2), MakePoint(0, 1), MakePoint(2, 5)},
        TLocateCase{"WalksSeveralPoints", Vector2(6.5f, 4.5f), MakePoint(2, 2), MakePoint(1, 1), MakePoint(6, 4)},
        TLocateCase{"OneStepBeforeTheLastIndexStopsThere", Vector2(100, 5.5f), MakePoint(7, 5), MakePoint(1, 0),
                    MakePoint(8, 5)},
        TLocateCase{"OnTheLastIndexStaysThere", Vector2(100, 5.5f), MakePoint(8, 5), MakePoint(1, 0),
                    MakePoint(8, 5)},
        TLocateCase{"OneStepAfterTheFirstIndexStopsThere", Vector2(-50, 5.5f), MakePoint(2, 5), MakePoint(-1, 0),
                    MakePoint(1, 5)},
        TLocateCase{"WalksDownwards", Vector2(2.5f, 3.5f), MakePoint(6, 6), MakePoint(-1, -1), MakePoint(3, 4)},
        TLocateCase{"FarBeyondLastIndexStopsThere", Vector2(100, 5.5f), MakePoint(2, 5), MakePoint(1, 0),
                    MakePoint(8, 5)},
        TLocateCase{"FarBelowFirstIndexStopsThere", Vector2(-50, 5.5f), MakePoint(6, 5), MakePoint(-1, 0),
                    MakePoint(1, 5)},
        TLocateCase{"BoundOnIStillWalksJ", Vector2(100, 7.5f), MakePoint(2, 2), MakePoint(1, 1), MakePoint(8, 7)},
        TLocateCase{"NeverMovesAgainstDir", Vector2(0.5f, 0.5f), MakePoint(5, 5), MakePoint(1, 1), MakePoint(5, 5)},
        TLocateCase{"OnlyTheGivenAxisWalks", Vector2(7.5f, 7.5f), MakePoint(2, 2), MakePoint(0, 1),
                    MakePoint(2, 7)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Integrator, WalkAlongJUsesTheIReachedAlongI) {
    // Grid lines of constant i climb by half a unit per column.
    const TFlow flow = MakeFlow(10, 10, [](int32_t i, int32_t j) { return Vector2(i, j + 0.5f * i); },
                                ConstantVelocity(Vector2(1, 0)));
    // The order of the axes matters on this sheared grid. Had the walk along j used the starting
    // column 2, where y = j + 1, it would have gone on to j = 5.
    const TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(0, 0), MakePoint(9, 9), 0.5f, 1.0f, 0.5f);
    // Along column 5 the grid points lie at y = j + 2.5, so 7.0 lies beyond j = 4 only.
    EXPECT_EQ(engine.LocateCell(Vector2(5.5f, 7.0f), MakePoint(2, 2), MakePoint(1, 1)), MakePoint(5, 4));
}

TEST(Integrator, WalkStopsAtTheFirstGridPointNotPassed) {
    // Column 3 lies at x = 6, beyond columns 4 and 5: a point at x = 4.5
    // lies beyond column 4 but not beyond column 3, so the walk from 2 stays.
    const TFlow flow = MakeFlow(10, 10, [](int32_t i, int32_t j) { return Vector2(i == 3 ? 6.0f : i, j); },
                                ConstantVelocity(Vector2(1, 0)));
    const TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(0, 0), MakePoint(9, 9), 0.5f, 1.0f, 0.5f);
    EXPECT_EQ(engine.LocateCell(Vector2(4.5f, 2.5f), MakePoint(2, 2), MakePoint(1, 0)), MakePoint(2, 2));
    EXPECT_EQ(engine.LocateCell(Vector2(6.5f, 2.5f), MakePoint(2, 2), MakePoint(1, 0)), MakePoint(6, 2));
}

TEST(Integrator, LocateCellInAnEmptyRegionStaysAtStart) {
    const TFlow flow = UnitGrid(ConstantVelocity(Vector2(1, 0)));
    const TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(5, 5), MakePoint(4, 4), 0.5f, 1.0f, 0.5f);
    EXPECT_EQ(engine.LocateCell(Vector2(8.5f, 1.5f), MakePoint(2, 7), MakePoint(1, -1)), MakePoint(2, 7));
}

// Sweeps positions along a slanted line from about (-3, 12) to (13.4, -2.8), so it begins and ends
// outside the grid, and tries all nine directions at each. Whatever the position, the cell must
// stay within the region, because a caller uses it as a grid index.
TEST(Integrator, LocateCellNeverLeavesTheWorkingRegion) {
    const TFlow flow = UnitGrid(ConstantVelocity(Vector2(1, 0)));
    const TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(2, 3), MakePoint(6, 7), 0.5f, 1.0f, 0.5f);
    for (int32_t n = 0; n < 400; ++n) {
        const TVector2 p{-3.0f + 0.041f * n, 12.0f - 0.037f * n};
        for (int32_t dI = -1; dI <= 1; ++dI)
            for (int32_t dJ = -1; dJ <= 1; ++dJ) {
                const TPoint cell = engine.LocateCell(p, MakePoint(4, 5), MakePoint(dI, dJ));
                EXPECT_TRUE(TIntegrator::InIndexRange(cell.x, 2, 6) && TIntegrator::InIndexRange(cell.y, 3, 7))
                    << "from (" << p.x << ", " << p.y << ") towards (" << dI << ", " << dJ << ")";
            }
    }
}

// ---------------------------------------------------------------- steps

enum class TKind { Euler, RungeKutta2 };

// Builds either engine over the whole grid with dSep 1 and dTest 0.5, so that the shared step
// tests differ in the integration scheme alone.
std::unique_ptr<TIntegrator> MakeEngine(TKind kind, const TFlow& flow, float dt) {
    const TPoint last = flow.LastIndex();
    if (kind == TKind::Euler)
        return std::make_unique<TEulerIntegrator>(flow.Grid, flow.Data, MakePoint(0, 0), last, dt, 1.0f, 0.5f);
    return std::make_unique<TRungeKutta2Integrator>(flow.Grid, flow.Data, MakePoint(0, 0), last, dt, 1.0f, 0.5f);
}

std::string KindName(const ::testing::TestParamInfo<TKind>& info) {
    return info.param == TKind::Euler ? "Euler" : "RungeKutta2";
}

// Properties that hold for both schemes. In a uniform field the midpoint sample equals the first
// one, so both have to give the same step.
class StepKinds : public ::testing::TestWithParam<TKind> {};

// The field (3, 4) has length 5, yet the step covers dt and not 5 * dt: the velocity is normalised
// to (0.6, 0.8) and the position moves by (0.3, 0.4).
TEST_P(StepKinds, UniformFieldMovesByDtAlongTheUnitVelocity) {
    const TFlow flow = UnitGrid(ConstantVelocity(Vector2(3, 4)));
    const auto engine = MakeEngine(GetParam(), flow, 0.5f);
    TVector2 vel, pos{2.5f, 2.25f};
    EXPECT_EQ(engine->Step(flow.SeedAt(2, 2), MakePoint(1, 1), 0.5f, vel, pos), tsRunning);
    EXPECT_FLOAT_EQ(vel.x, 0.6f);
    EXPECT_FLOAT_EQ(vel.y, 0.8f);
    EXPECT_FLOAT_EQ(pos.x, 2.8f);
    EXPECT_FLOAT_EQ(pos.y, 2.65f);
}

TEST_P(StepKinds, NegativeStepMovesAgainstTheFieldByExactlyDt) {
    const TFlow flow = UnitGrid(ConstantVelocity(Vector2(-2, 1)));
    // The engine is built with a positive dt; the sign that counts is that of the step passed to
    // Step, which lets one engine trace both ways from a seed.
    const auto engine = MakeEngine(GetParam(), flow, 0.25f);
    const TVector2 start{6.5f, 3.5f};
    TVector2 vel, pos = start;
    EXPECT_EQ(engine->Step(flow.SeedAt(6, 3), MakePoint(1, 1), -0.25f, vel, pos), tsRunning);
    EXPECT_NEAR(Distance(start, pos), 0.25, 1e-6);
    // The move is opposite to the unit velocity that Vel reports.
    EXPECT_NEAR(pos.x - start.x, -0.25 * vel.x, 1e-6);
    EXPECT_NEAR(pos.y - start.y, -0.25 * vel.y, 1e-6);
    EXPECT_GT(pos.x, start.x);
    EXPECT_LT(pos.y, start.y);
}

TEST_P(StepKinds, VanishingFieldLeavesThePositionAlone) {
    const TFlow flow = UnitGrid(ConstantVelocity(Vector2(0, 0)));
    const auto engine = MakeEngine(GetParam(), flow, 0.5f);
    // The velocity starts as (9, 9) so that a Step that left it unwritten would fail the check for
    // zero.
    TVector2 vel{9, 9}, pos{4.25f, 4.75f};
    EXPECT_EQ(engine->Step(flow.SeedAt(4, 4), MakePoint(1, 1), 0.5f, vel, pos), tsZeroVelocity);
    EXPECT_EQ(vel, Vector2(0, 0));
    EXPECT_EQ(pos, Vector2(4.25f, 4.75f));
}

TEST_P(StepKinds, StepBeyondTheFloatRangeRaisesOverflow) {
    // Near 3e38 a spacing of 1 is lost in float rounding, but the uniform field still gives a
    // velocity. The full step ends at 4e38 and the midpoint already at 3.5e38, both beyond the
    // largest float, so either scheme has to raise.
    const TFlow flow = MakeFlow(4, 4, RegularPoints(3e38f, 0, 1), ConstantVelocity(Vector2(1, 0)));
    const auto engine = MakeEngine(GetParam(), flow, 1e38f);
    TVector2 vel, pos{3e38f, 1.5f};
    try {
        engine->Step(flow.SeedAt(0, 1), MakePoint(0, 0), 1e38f, vel, pos);
        FAIL() << "the step overflowed silently";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(), "Floating point overflow while stepping along a streamline");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StepKinds, ::testing::Values(TKind::Euler, TKind::RungeKutta2), KindName);

// A rigid rotation about the origin, linear in x and y, so that the cell
// interpolation reproduces it exactly up to rounding.
TFlow Rotation() {
    return MakeFlow(11, 11, RegularPoints(-5, -5, 1),
                    [](int32_t, int32_t, TVector2 p) { return Vector2(-p.y, p.x); });
}

// The exact unit velocity at a point, used as the reference for both schemes.
TVector2 UnitRotation(TVector2 p) { return VecNormalize(Vector2(-p.y, p.x)); }

TEST(EulerStep, MovesAlongTheVelocityAtThePosition) {
    const TFlow flow = Rotation();
    const TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), 0.3f, 1.0f, 0.5f);
    const TVector2 start{2.3f, 1.4f};
    TVector2 vel, pos = start;
    // Grid point (7, 6) lies at (2, 1), so direction (1, 1) spans the cell from (2, 1) to (3, 2),
    // which holds the start (2.3, 1.4).
    ASSERT_EQ(engine.Step(flow.SeedAt(7, 6), MakePoint(1, 1), 0.3f, vel, pos), tsRunning);
    const TVector2 k1 = UnitRotation(start);
    EXPECT_NEAR(vel.x, k1.x, 1e-6);
    EXPECT_NEAR(vel.y, k1.y, 1e-6);
    EXPECT_NEAR(pos.x, start.x + 0.3 * k1.x, 1e-6);
    EXPECT_NEAR(pos.y, start.y + 0.3 * k1.y, 1e-6);
}

TEST(RungeKutta2Step, MovesAlongTheVelocityAtTheMidpoint) {
    const TFlow flow = Rotation();
    const TRungeKutta2Integrator engine(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), 0.3f, 1.0f,
                                        0.5f);
    const TVector2 start{2.3f, 1.4f};
    TVector2 vel, pos = start;
    ASSERT_EQ(engine.Step(flow.SeedAt(7, 6), MakePoint(1, 1), 0.3f, vel, pos), tsRunning);
    const TVector2 k1 = UnitRotation(start);
    // The half step of 0.15 follows the normalised first slope. The whole step then starts again
    // from the original position along the second slope, which is also the velocity reported.
    const TVector2 k2 = UnitRotation(Vector2(start.x + 0.15f * k1.x, start.y + 0.15f * k1.y));
    EXPECT_NEAR(vel.x, k2.x, 1e-6);
    EXPECT_NEAR(vel.y, k2.y, 1e-6);
    EXPECT_NEAR(pos.x, start.x + 0.3 * k2.x, 1e-6);
    EXPECT_NEAR(pos.y, start.y + 0.3 * k2.y, 1e-6);
    // Because the second slope is normalised as well, the step length is exactly dt up to
    // rounding, however the field turns.
    EXPECT_NEAR(Distance(start, pos), 0.3, 1e-6);
}

TEST(RungeKutta2Step, MidpointCellIsWalkedFromTheCurrentCell) {
    // The midpoint of this step lies two cells to the right, where the field
    // turns upwards; the start cell alone would give a rightward step.
    const TFlow flow = UnitGrid([](int32_t i, int32_t, TVector2) { return i >= 4 ? Vector2(0, 1) : Vector2(1, 0); });
    // Half of dt 4 takes the midpoint from (2, 5) to (4, 5), where the velocity is (0, 1); the
    // full step then ends at (2, 9). Using the first slope would end at (6, 5).
    const TRungeKutta2Integrator engine(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), 4.0f, 1.0f, 0.5f);
    TVector2 vel, pos{2.0f, 5.0f};
    ASSERT_EQ(engine.Step(flow.SeedAt(2, 5), MakePoint(0, 0), 4.0f, vel, pos), tsRunning);
    EXPECT_EQ(vel, Vector2(0, 1));
    EXPECT_EQ(pos, Vector2(2.0f, 9.0f));
}

TEST(RungeKutta2Step, ZeroFirstSlopeWithNonZeroMidpointSlope) {
    // Grid point (4, 4) alone has no velocity. With the cell collapsed onto
    // it K1 vanishes, but the midpoint (the position itself) lies in the cell
    // towards (5, 4), where the field does not vanish.
    const TFlow flow = UnitGrid([](int32_t i, int32_t j, TVector2) {
        return i == 4 && j == 4 ? Vector2(0, 0) : Vector2(1, 0);
    });
    const TRungeKutta2Integrator engine(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), 0.5f, 1.0f, 0.5f);
    TVector2 vel, pos{4.25f, 4.0f};
    // The status reports the vanished first slope even though the position moves on by 0.5 along
    // the second. With this scheme tsZeroVelocity therefore does not imply an unchanged position.
    EXPECT_EQ(engine.Step(flow.SeedAt(4, 4), MakePoint(0, 0), 0.5f, vel, pos), tsZeroVelocity);
    EXPECT_EQ(vel, Vector2(1, 0));
    EXPECT_EQ(pos, Vector2(4.75f, 4.0f));
}

// The counterpart to the midpoint case above: with a single slope there is nothing else to move
// along, so the position stays and the velocity is overwritten with zero.
TEST(EulerStep, GridPointWithoutVelocity) {
    const TFlow flow = UnitGrid([](int32_t i, int32_t j, TVector2) {
        return i == 4 && j == 4 ? Vector2(0, 0) : Vector2(1, 0);
    });
    const TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), 0.5f, 1.0f, 0.5f);
    TVector2 vel{7, 7}, pos{4.0f, 4.0f};
    EXPECT_EQ(engine.Step(flow.SeedAt(4, 4), MakePoint(0, 0), 0.5f, vel, pos), tsZeroVelocity);
    EXPECT_EQ(vel, Vector2(0, 0));
    EXPECT_EQ(pos, Vector2(4.0f, 4.0f));
}

}  // namespace
