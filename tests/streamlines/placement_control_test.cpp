// The safety nets of a placement: its work estimate and budget, missing data
// in the field, and cancellation from another thread.

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>

#include "flow_fixtures.h"
#include "streamlines/budget.h"
#include "streamlines/control.h"
#include "streamlines/ess.h"

namespace {

// ---------------------------------------------------------------- estimate

struct TEstimateCase {
    const char* Name;
    // BoxMin may exceed BoxMax: the InvertedBox case runs from x = 8 down to 0 and must give 0,
    // not a negative area's worth of samples.
    TVector2 BoxMin, BoxMax;
    float DSep, Dt;
    // Worked for the Line case: the box has no height, so its area term is 0 and (0 + 8 + 0) /
    // 0.25 = 32 samples remain.
    double Expected;
};

class PlacementEstimate : public ::testing::TestWithParam<TEstimateCase> {};

TEST_P(PlacementEstimate, FillsTheBoxWithLinesDSepApart) {
    const TEstimateCase& c = GetParam();
    EXPECT_DOUBLE_EQ(EstimatePlacementSamples(c.BoxMin, c.BoxMax, c.DSep, c.Dt), c.Expected);
}

// Expected where dSep is zero or dt is NaN. Infinity compares greater than any finite budget,
// while a NaN estimate would fail each comparison, this test's included.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Boxes, PlacementEstimate,
    ::testing::Values(
        // (8 x 4 / 0.5 + 8 + 4) / 0.25
        TEstimateCase{"Rectangle", {0, 0}, {8, 4}, 0.5f, 0.25f, 304},
        TEstimateCase{"NegativeDt", {0, 0}, {8, 4}, 0.5f, -0.25f, 304},
        TEstimateCase{"Line", {0, 2}, {8, 2}, 0.5f, 0.25f, 32},
        // Every streamline a single sample: (8 x 4 / 0.5 + 12) / 0.5 + 1 streamlines.
        TEstimateCase{"ZeroDt", {0, 0}, {8, 4}, 0.5f, 0.0f, 153},
        TEstimateCase{"InvertedBox", {8, 0}, {0, 4}, 0.5f, 0.25f, 0},
        TEstimateCase{"ZeroDSep", {0, 0}, {8, 4}, 0.0f, 0.25f, kInfinity},
        TEstimateCase{"NaNDt", {0, 0}, {8, 4}, 0.5f, std::numeric_limits<float>::quiet_NaN(), kInfinity}),
    [](const auto& info) { return std::string(info.param.Name); });

// A uniform flow over a 2000 x 2000 domain: the default dSep 0.8 and dt 0.1
// would take fifty million samples.
TFlow WideUniformFlow() {
    TFieldOptions options;
    options.Kind = TFieldKind::Uniform;
    options.DimX = 64;
    options.DimY = 32;
    options.Timesteps = 1;
    // The estimate depends on the box, not on the 64 x 32 grid: (2000 x 2000 / 0.8 + 4000) / 0.1 =
    // 50040000, which the message rounds to 50000000.
    options.Scale = 1000.0f;
    return FlowFromFields(options);
}

TEST(PlacementBudget, RefusesAPlacementBeyondItWithParametersThatFit) {
    const TFlow flow = WideUniformFlow();
    TRungeKutta2Integrator engine(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), 0.1f, 0.8f, 0.5f);
    try {
        engine.ComputeStreamlines(flow.SeedAt(32, 16));
        FAIL() << "the placement was not refused";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(),
                     "Streamlines with dSep 0.8 and dt 0.1 over the visible region of 2000 x 2000 would take "
                     "about 50000000 samples, more than the 20000000 one picture may take. Choose dt 0.26 or "
                     "more, or dSep 1.3 with dt 0.16, or zoom in.");
    }
    // The refusal has to come before the first trace, so that the engine is left empty, with
    // neither a streamline nor an entry in its separation grid.
    EXPECT_EQ(engine.StreamlineCount(), 0u);
    EXPECT_EQ(engine.SepGrid().EntryCount(), 0u);
    // The suggestions fit.
    const TVector2 low = engine.SepGrid().BoxMin(), high = engine.SepGrid().BoxMax();
    // 5004000 / 0.26 is about 19.25 million. A dt of 0.25 would give 20016000, just over the
    // limit, so 0.26 is the smallest two-digit step that fits.
    EXPECT_LE(EstimatePlacementSamples(low, high, 0.8f, 0.26f), kPlacementSampleBudget);
    // (4000000 / 1.3 + 4000) / 0.16 is about 19.26 million. This pair keeps dt near an eighth of
    // dSep, as in the refused request.
    EXPECT_LE(EstimatePlacementSamples(low, high, 1.3f, 0.16f), kPlacementSampleBudget);
    EXPECT_NO_THROW(CheckPlacementBudget(low, high, 1.3f, 0.16f));
}

// ---------------------------------------------------------------- missing data

struct TMissingDataCase {
    const char* Name;
    float Value;
};

class MissingVelocity : public ::testing::TestWithParam<TMissingDataCase> {};

TEST_P(MissingVelocity, EndsATraceAsAVanishingFieldDoes) {
    // Rightward flow up to grid column 4; from column 5 on the velocity is
    // missing (NaN or infinite in either component).
    const float missing = GetParam().Value;
    const TFlow flow = MakeFlow(10, 10, RegularPoints(0, 0, 1), [missing](int32_t i, int32_t j, TVector2) {
        if (i <= 4) return Vector2(1, 0);
        // Even rows lack the first component and odd rows the second. The seed at (6, 5) therefore
        // has a finite x velocity, and only a check of both components rejects it.
        return j % 2 == 0 ? Vector2(missing, 0) : Vector2(1, missing);
    });
    for (const bool rungeKutta : {false, true}) {
        std::unique_ptr<TIntegrator> engine;
        if (rungeKutta)
            engine = std::make_unique<TRungeKutta2Integrator>(flow.Grid, flow.Data, MakePoint(1, 1), MakePoint(8, 8),
                                                              0.5f, 1.0f, 0.5f);
        else
            engine = std::make_unique<TEulerIntegrator>(flow.Grid, flow.Data, MakePoint(1, 1), MakePoint(8, 8), 0.5f,
                                                        1.0f, 0.5f);
        // An assertion, because Streamline(0) raises when the engine holds nothing.
        ASSERT_TRUE(engine->TraceFromSeed(flow.SeedAt(2, 5))) << rungeKutta;
        const auto line = engine->Streamline(0);
        // The forward half is stored last, so back() is where the trace met the missing data.
        EXPECT_EQ(line.back().Status, tsZeroVelocity) << rungeKutta;
        for (const TStreamSample& sample : line) {
            // With the velocity zero instead of missing, the same seed and step reach x = 5
            // exactly. Here the trace must end before that column.
            EXPECT_LT(sample.Pos.x, 5.0f) << rungeKutta;
            EXPECT_TRUE(std::isfinite(sample.Normal.x) && std::isfinite(sample.Normal.y)) << rungeKutta;
        }
        // A seed in the missing region starts nothing.
        EXPECT_FALSE(engine->TraceFromSeed(flow.SeedAt(6, 5))) << rungeKutta;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, MissingVelocity,
                         ::testing::Values(TMissingDataCase{"NaN", std::numeric_limits<float>::quiet_NaN()},
                                           TMissingDataCase{"Infinity", std::numeric_limits<float>::infinity()},
                                           TMissingDataCase{"MinusInfinity", -std::numeric_limits<float>::infinity()}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- cancellation

// The 256 x 128 double gyre at dSep 0.001: some sixteen million samples.
TFlow FineGyre() {
    TFieldOptions options;
    options.DimX = 256;
    options.DimY = 128;
    options.Timesteps = 1;
    options.Curvilinear = false;
    return FlowFromFields(options);
}

TEST(PlacementControl, CancelFromAnotherThreadStopsALongPlacement) {
    const TFlow flow = FineGyre();
    // Sixteen million samples stay below the budget of 20000000, so the placement starts instead
    // of being refused, yet runs long enough to be interrupted.
    TRungeKutta2Integrator engine(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), 0.000125f, 0.001f, 0.5f);
    TPlacementControl control;
    std::atomic<bool> finished{false};
    // Starts as true so that the false expected below can only come from ComputeStreamlines. It
    // needs no atomic: it is read only after the join.
    bool complete = true;
    std::thread placement([&] {
        complete = engine.ComputeStreamlines(flow.SeedAt(95, 52), &control);
        finished = true;
    });
    // Wait until the placement is well under way, then cancel it.
    while (!finished && control.SamplesPlaced() < 200000) std::this_thread::yield();
    control.Cancel();
    // The engine and complete belong to the placement thread until this join; reading them earlier
    // would be a data race.
    placement.join();
    EXPECT_FALSE(complete);
    EXPECT_GT(control.EstimatedSamples(), 10'000'000u);
    EXPECT_LT(control.SamplesPlaced(), control.EstimatedSamples() / 2);
    // What was completed stays: whole streamlines, each joined at its seed.
    ASSERT_GT(engine.StreamlineCount(), 0u);
    std::size_t samples = 0;
    for (std::size_t n = 0; n < engine.StreamlineCount(); ++n) samples += engine.Streamline(n).size();
    // Each stored streamline has its seed recorded twice in the separation grid, once per half, so
    // the entries may outnumber the samples but never fall below them.
    EXPECT_LE(samples, engine.SepGrid().EntryCount());
}

TEST(PlacementControl, CancelledBeforeItStartsPlacesNothing) {
    const TFlow flow = FineGyre();
    TRungeKutta2Integrator engine(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), 0.01f, 0.08f, 0.5f);
    TPlacementControl control;
    // The request is made before ComputeStreamlines sees the control, so starting a placement must
    // not clear it.
    control.Cancel();
    EXPECT_FALSE(engine.ComputeStreamlines(flow.SeedAt(95, 52), &control));
    EXPECT_EQ(engine.StreamlineCount(), 0u);
    EXPECT_EQ(engine.SepGrid().EntryCount(), 0u);
}

TEST(PlacementControl, CompletePlacementPublishesItsSamples) {
    const TFlow flow = FineGyre();
    TRungeKutta2Integrator engine(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), 0.01f, 0.08f, 0.5f);
    TPlacementControl control;
    EXPECT_TRUE(engine.ComputeStreamlines(flow.SeedAt(95, 52), &control));
    EXPECT_GT(engine.StreamlineCount(), 5u);
    // The published count follows the separation grid's entries, so it counts the seed of each
    // streamline twice and exceeds the number of stored samples.
    EXPECT_EQ(control.SamplesPlaced(), engine.SepGrid().EntryCount());
    // The engine's estimate is converted to a whole number as the control holds it, dropping any
    // fraction.
    EXPECT_EQ(control.EstimatedSamples(), static_cast<std::size_t>(engine.EstimatedSamples()));
    // The same placement without a control gives the same streamlines.
    TRungeKutta2Integrator plain(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), 0.01f, 0.08f, 0.5f);
    EXPECT_TRUE(plain.ComputeStreamlines(flow.SeedAt(95, 52)));
    // Stops here on a mismatch, since the loop below uses the same index for both engines. It
    // compares lengths, not positions.
    ASSERT_EQ(plain.StreamlineCount(), engine.StreamlineCount());
    for (std::size_t n = 0; n < plain.StreamlineCount(); ++n)
        ASSERT_EQ(plain.Streamline(n).size(), engine.Streamline(n).size()) << "streamline " << n;
}

}  // namespace
