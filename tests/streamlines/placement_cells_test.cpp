// The streamline engine on grids that are not axis-aligned rectilinear: it
// walks the grid's cells, interpolates inside them and traces nothing where
// the grid has no cells.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

#include "../dataset/cell_fixtures.h"
#include "dataset/cells.h"
#include "dataset/longitudewrap.h"
#include "flow_fixtures.h"
#include "streamlines/ess.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

TFieldOptions Options(TFieldKind kind, int32_t dimX, int32_t dimY, float rotate = 0.0f) {
    TFieldOptions options = CellFieldOptions(kind, dimX, dimY, rotate, false);
    return options;
}

std::shared_ptr<const TGridCells> CellsOf(const TFlow& flow) {
    return std::make_shared<const TGridCells>(flow.Grid);
}

// The centre the generator turns a domain about: the middle of its grid's box.
TVector2 BoxCentre(const TGridData& grid) {
    float lowX = INFINITY, lowY = INFINITY, highX = -INFINITY, highY = -INFINITY;
    for (std::size_t n = 0; n < grid.PointCount(); ++n) {
        const TVector3 p = grid.PointData()[n];
        lowX = std::min(lowX, p.x), highX = std::max(highX, p.x);
        lowY = std::min(lowY, p.y), highY = std::max(highY, p.y);
    }
    return {0.5f * (lowX + highX), 0.5f * (lowY + highY)};
}

TVector2 Turn(TVector2 p, TVector2 centre, double degrees) {
    const double c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
    const double x = p.x - centre.x, y = p.y - centre.y;
    return {static_cast<float>(centre.x + c * x - s * y), static_cast<float>(centre.y + s * x + c * y)};
}

// --- Invariance under rotation ----------------------------------------------

struct TRotationCase {
    std::string Name;
    float SeedX, SeedY;  // in the unrotated gyre, [0, 2] x [0, 1]
    bool Midpoint;
};

class RotatedGyre : public testing::TestWithParam<TRotationCase> {};

std::unique_ptr<TIntegrator> Engine(const TFlow& flow, bool midpoint, std::shared_ptr<const TGridCells> cells,
                                    float dt) {
    if (midpoint)
        return std::make_unique<TRungeKutta2Integrator>(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), dt,
                                                        0.01f, 0.5f, std::move(cells));
    return std::make_unique<TEulerIntegrator>(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), dt, 0.01f,
                                              0.5f, std::move(cells));
}

TEST_P(RotatedGyre, TraceTurnedBackMatchesThePlainTrace) {
    const TRotationCase& c = GetParam();
    const TFlow plain = FlowFromFields(Options(TFieldKind::DoubleGyre, 65, 33));
    const TFlow turned = FlowFromFields(Options(TFieldKind::DoubleGyre, 65, 33, 30.0f));
    // The generator turns the grid about the plain grid's centre.
    const TVector2 centre = BoxCentre(plain.Grid);
    constexpr float kDt = 0.01f;
    const auto axisAligned = Engine(plain, c.Midpoint, nullptr, kDt);
    const auto plainCells = Engine(plain, c.Midpoint, CellsOf(plain), kDt);
    const auto turnedCells = Engine(turned, c.Midpoint, CellsOf(turned), kDt);
    const TVector2 seed{c.SeedX, c.SeedY};
    const THalfStreamline specified = axisAligned->Trace(*axisAligned->SeedAt(seed), kDt);
    const THalfStreamline a = plainCells->Trace(*plainCells->SeedAt(seed), kDt);
    const THalfStreamline b = turnedCells->Trace(*turnedCells->SeedAt(Turn(seed, centre, 30.0)), kDt);
    ASSERT_GT(a.size(), 40u);
    ASSERT_NEAR(static_cast<double>(a.size()), static_cast<double>(b.size()), 2.0);
    const std::size_t compared = std::min(a.size(), b.size());
    for (std::size_t n = 0; n < compared; ++n) {
        const TVector2 back = Turn(b[n].Pos, centre, -30.0);
        ASSERT_NEAR(back.x, a[n].Pos.x, 1e-3) << "sample " << n;
        ASSERT_NEAR(back.y, a[n].Pos.y, 1e-3) << "sample " << n;
        // Every sample names the cell that holds it.
        ASSERT_TRUE(turnedCells->Cells()->Contains({b[n].I, b[n].J}, b[n].Pos)) << "sample " << n;
    }
    // The axis-aligned path takes the velocity from a cell spanned towards
    // the direction of travel, so it strays a little from the cells' bilinear
    // field, but follows the same streamline.
    ASSERT_GT(specified.size(), 40u);
    for (std::size_t n = 0; n < std::min(specified.size(), a.size()); ++n) {
        ASSERT_NEAR(specified[n].Pos.x, a[n].Pos.x, 0.03) << "sample " << n;
        ASSERT_NEAR(specified[n].Pos.y, a[n].Pos.y, 0.03) << "sample " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RotatedGyre,
                         testing::Values(TRotationCase{"LeftGyreMidpoint", 0.5f, 0.3f, true},
                                         TRotationCase{"RightGyreMidpoint", 1.4f, 0.6f, true},
                                         TRotationCase{"LeftGyreEuler", 0.7f, 0.45f, false}),
                         [](const auto& info) { return info.param.Name; });

// --- Nothing traced where the grid has no cells ------------------------------

TEST(CellPlacement, BumpChannelKeepsEverySampleInTheFluid) {
    const TFlow channel = FlowFromFields(Options(TFieldKind::Channel, 161, 29));
    TRungeKutta2Integrator engine(channel.Grid, channel.Data, MakePoint(0, 0), channel.LastIndex(), 0.01f, 0.08f,
                                  0.5f, CellsOf(channel));
    ASSERT_TRUE(engine.ComputeStreamlines({80, 2, ToHomogeneous(Vector2(4.0f, 0.3f))}));
    ASSERT_GT(engine.StreamlineCount(), 8u);
    std::size_t samples = 0, overBump = 0;
    for (std::size_t line = 0; line < engine.StreamlineCount(); ++line)
        for (const TStreamSample& s : engine.Streamline(line)) {
            ++samples;
            // The solid lies below the wall; the grid's wall is a polygon through
            // the wall's points, so a sample may sit a hair below the curve.
            ASSERT_GE(s.Pos.y, ChannelWall(s.Pos.x) - 2e-3) << "streamline " << line;
            ASSERT_LE(s.Pos.y, 1.0f + 1e-5f);
            if (std::fabs(s.Pos.x - std::numbers::pi) < 0.5 && s.Pos.y < 0.4) ++overBump;
        }
    EXPECT_GT(samples, 1000u);
    EXPECT_GT(overBump, 0u) << "the flow over the bump is traced";
}

TEST(CellPlacement, SeedInNoCellTracesNothing) {
    const TFlow channel = FlowFromFields(Options(TFieldKind::Channel, 81, 15));
    TRungeKutta2Integrator engine(channel.Grid, channel.Data, MakePoint(0, 0), channel.LastIndex(), 0.01f, 0.1f,
                                  0.5f, CellsOf(channel));
    // Inside the bump, below its crest.
    ASSERT_TRUE(engine.ComputeStreamlines({40, 0, ToHomogeneous(Vector2(static_cast<float>(std::numbers::pi), 0.1f))}));
    EXPECT_EQ(engine.StreamlineCount(), 0u);
    const THalfStreamline half = engine.Trace({40, 0, ToHomogeneous(Vector2(3.1f, 0.05f))}, 0.01f);
    EXPECT_TRUE(half.empty());
}

// Grid points that are no number leave their cells without data: a uniform
// flow on a sheared grid stops at such a hole and goes on beyond it only from
// seeds of its own.
TEST(CellPlacement, NoSampleInCellsWithoutData) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const auto inHole = [](int32_t i, int32_t j) { return i >= 8 && i <= 11 && j >= 6 && j <= 9; };
    const TFlow flow = MakeFlow(
        21, 16,
        [&](int32_t i, int32_t j) {
            if (inHole(i, j)) return Vector2(kNaN, kNaN);
            return Vector2(i + 0.25f * j, static_cast<float>(j));
        },
        ConstantVelocity(Vector2(1.0f, 0.0f)));
    TEulerIntegrator engine(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), 0.05f, 0.5f, 0.5f,
                            CellsOf(flow));
    ASSERT_TRUE(engine.ComputeStreamlines({2, 8, ToHomogeneous(Vector2(2.5f + 2.0f, 8.0f))}));
    ASSERT_GT(engine.StreamlineCount(), 10u);
    const TGridCells& cells = *engine.Cells();
    int beforeHole = 0, beyondHole = 0;
    for (std::size_t line = 0; line < engine.StreamlineCount(); ++line)
        for (const TStreamSample& s : engine.Streamline(line)) {
            // Cells touching a point that is no number (i 7 to 11, j 5 to 9) hold no sample.
            ASSERT_TRUE(cells.HasData({s.I, s.J})) << "streamline " << line;
            ASSERT_TRUE(cells.Contains({s.I, s.J}, s.Pos)) << "streamline " << line;
            beforeHole += s.I == 6 && s.J >= 6 && s.J <= 8;
            beyondHole += s.I == 12 && s.J >= 6 && s.J <= 8;
        }
    EXPECT_GT(beforeHole, 0) << "the flow reaches the hole";
    EXPECT_GT(beyondHole, 0) << "and goes on beyond it";
}

// --- The annulus: across the seam, around the hole ---------------------------

TEST(CellPlacement, AnnulusCirclesCloseByTheTurnTest) {
    const TFlow annulus = FlowFromFields(Options(TFieldKind::Annulus, 97, 17));
    TRungeKutta2Integrator engine(annulus.Grid, annulus.Data, MakePoint(0, 0), annulus.LastIndex(), 0.005f, 0.08f,
                                  0.5f, CellsOf(annulus));
    ASSERT_TRUE(engine.ComputeStreamlines({0, 8, ToHomogeneous(Vector2(0.0f, 0.7f))}));
    ASSERT_GT(engine.StreamlineCount(), 3u);
    for (std::size_t line = 0; line < engine.StreamlineCount(); ++line) {
        const auto samples = engine.Streamline(line);
        double low = INFINITY, high = 0;
        for (const TStreamSample& s : samples) {
            const double r = std::hypot(s.Pos.x, s.Pos.y);
            low = std::min(low, r), high = std::max(high, r);
        }
        ASSERT_GE(low, kAnnulusInnerRadius - 1e-3) << "streamline " << line;
        ASSERT_LE(high, 1.0 + 1e-3) << "streamline " << line;
        if (line == 0) {
            // The first circle is whole: both halves turned by pi at one radius.
            EXPECT_EQ(samples.front().Status, tsTurned);
            EXPECT_EQ(samples.back().Status, tsTurned);
            EXPECT_LT(high - low, 0.01) << "a circle";
            const double gap = std::hypot(samples.front().Pos.x - samples.back().Pos.x,
                                          samples.front().Pos.y - samples.back().Pos.y);
            EXPECT_LT(gap, 0.05) << "the circle closes";
        }
    }
}

// --- Seams written with round-off: an O-grid's, a C-grid's wake cut ---------

struct TSeamTraceCase {
    const char* Name;
    TFieldKind Kind;
    int32_t DimX, DimY;
    float FlowAngle;  // degrees
    TVector2 Seed;    // below the seam, on y = 0 at x > 0
};

inline void PrintTo(const TSeamTraceCase& c, std::ostream* out) { *out << c.Name; }

class SeamTrace : public testing::TestWithParam<TSeamTraceCase> {};

TEST_P(SeamTrace, CrossesTheSeamAndGoesOn) {
    const TSeamTraceCase& c = GetParam();
    TFieldOptions options = Options(c.Kind, c.DimX, c.DimY);
    options.UniformAngleDegrees = c.FlowAngle;
    const TFlow flow = FlowFromFields(options);
    constexpr float kDt = 0.01f;
    TRungeKutta2Integrator engine(flow.Grid, flow.Data, MakePoint(0, 0), flow.LastIndex(), kDt, 0.1f, 0.5f,
                                  CellsOf(flow));
    const THalfStreamline forward = engine.Trace(*engine.SeedAt(c.Seed), kDt);
    ASSERT_GT(forward.size(), 10u);
    int crossings = 0;
    for (std::size_t k = 1; k < forward.size(); ++k)
        crossings += forward[k - 1].Pos.y < 0.0f && forward[k].Pos.y >= 0.0f && forward[k].Pos.x > 0.0f;
    EXPECT_EQ(crossings, 1);
    // Well beyond the seam, as a trace through any interior edge would go.
    EXPECT_GT(forward.back().Pos.y, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, SeamTrace,
    ::testing::Values(
        // Flow upwards past the cylinder: across the seam at angle 0.
        TSeamTraceCase{"CylinderSeam", TFieldKind::Cylinder, 65, 24, 90.0f, {2.0f, -0.4f}},
        TSeamTraceCase{"CGridWakeCut", TFieldKind::CGrid, 65, 17, 60.0f, {1.0f, -0.3f}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CellPlacement, SeparationBoxIsTheBoxOfTheRegionsPoints) {
    const TFlow turned = FlowFromFields(Options(TFieldKind::DoubleGyre, 33, 17, 30.0f));
    TEulerIntegrator engine(turned.Grid, turned.Data, MakePoint(0, 0), turned.LastIndex(), 0.01f, 0.1f, 0.5f,
                            CellsOf(turned));
    float lowX = INFINITY, highX = -INFINITY;
    for (std::size_t n = 0; n < turned.Grid.PointCount(); ++n) {
        lowX = std::min(lowX, turned.Grid.PointData()[n].x);
        highX = std::max(highX, turned.Grid.PointData()[n].x);
    }
    EXPECT_EQ(engine.SepGrid().BoxMin().x, lowX);
    EXPECT_EQ(engine.SepGrid().BoxMax().x, highX);
}

}  // namespace

namespace {

// --- Around the globe: 0 and 360 degrees of longitude are one place ---------

// The engine over the global field with its wrap column, from column firstI on.
std::unique_ptr<TIntegrator> GlobalEngine(int32_t firstI) {
    const TFieldData field = LoadField(CellFieldOptions(TFieldKind::Global, 72, 33), 0);
    const TGridData grid = WithWrapColumn(field.Grid);
    TEngineShares shares;
    shares.PeriodX = PeriodInX(grid);
    return std::make_unique<TRungeKutta2Integrator>(grid, WithWrapColumn(field.Data, field.Grid), MakePoint(firstI, 0),
                                                    MakePoint(grid.DimX - 1, grid.DimY - 1), 0.5f, 5.0f, 0.5f, shares);
}

TEST(PeriodicPlacement, AStreamlineLeavingEastGoesOnFromTheWest) {
    ASSERT_EQ(PeriodInX(WithWrapColumn(CellFieldGrid(TFieldKind::Global, 72, 33))), 360.0f);
    const std::unique_ptr<TIntegrator> owner = GlobalEngine(0);
    TIntegrator& engine = *owner;
    // The eastward flow from 340 degrees reaches 360 before it is 20 degrees along.
    ASSERT_TRUE(engine.TraceFromSeed(*engine.SeedAt(Vector2(340.0f, 10.0f))));
    const std::span<const TStreamSample> first = engine.Streamline(0);
    ASSERT_GE(engine.StreamlineCount(), 2u);
    const std::span<const TStreamSample> next = engine.Streamline(1);
    EXPECT_GT(first.back().Pos.x, 359.0f);
    // The next one starts where the first one's next step landed, a period back.
    EXPECT_LT(next.front().Pos.x, 1.0f);
    EXPECT_NEAR(next.front().Pos.y, first.back().Pos.y, 0.5f);
    EXPECT_GT(next.back().Pos.x, 30.0f);  // and goes on eastward
}

TEST(PeriodicPlacement, AZoomedRegionEndsAtItsEdgeAsBefore) {
    // The region ends short of 360 degrees: nothing joins its edges.
    const std::unique_ptr<TIntegrator> owner = GlobalEngine(36);
    TIntegrator& engine = *owner;
    ASSERT_TRUE(engine.TraceFromSeed(*engine.SeedAt(Vector2(340.0f, 10.0f))));
    EXPECT_EQ(engine.StreamlineCount(), 1u);
}

}  // namespace
