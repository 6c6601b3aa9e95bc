// Filling the regions a placement left empty.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "streamlines/emptyregions.h"
#include "streamlines/ess.h"

namespace {

// 31 x 11 points over [0, 30] x [0, 10]; the flow runs along x except in a
// still band 12 < x < 18 that no streamline crosses.
struct TBandedFlow {
    TGridData Grid;
    TDataSet Data;
};

TBandedFlow BandedFlow() {
    TBandedFlow flow;
    TGridData& grid = flow.Grid;
    grid.DimX = 31;
    grid.DimY = 11;
    grid.DimZ = 1;
    auto points = std::make_shared<std::vector<TVector3>>();
    for (int j = 0; j < grid.DimY; ++j)
        for (int i = 0; i < grid.DimX; ++i) points->push_back(Vector3(float(i), float(j), 0.0f));
    grid.Points = points;
    const std::size_t length = points->size() * 3;
    std::shared_ptr<float[]> values(new float[length]());
    for (int j = 0; j < grid.DimY; ++j)
        for (int i = 0; i < grid.DimX; ++i) {
            const bool still = i >= 12 && i <= 18;
            const std::size_t at = (static_cast<std::size_t>(j) * grid.DimX + i) * 3;
            values[at] = still ? 0.0f : 1.0f;
            values[at + 1] = still ? 0.0f : 0.1f;
        }
    flow.Data = TDataSet(std::move(values), length);
    return flow;
}

bool ReachesRightPart(std::span<const TStreamSample> line) {
    for (const TStreamSample& s : line)
        if (s.Pos.x > 20.0f) return true;
    return false;
}

TEST(FillEmptyRegions, PlacesStreamlinesWhereThePlacementNeverCameAndKeepsItsOwn) {
    const TBandedFlow flow = BandedFlow();
    TRungeKutta2Integrator engine(flow.Grid, flow.Data, {0, 0}, {30, 10}, 0.25f, 1.0f, 0.5f);
    engine.ComputeStreamlines(TSeedPoint{2, 5, Vector3(2.5f, 5.5f, 1.0f)});
    const std::size_t placed = engine.StreamlineCount();
    ASSERT_GT(placed, 0u);
    std::vector<std::vector<TVector2>> before;
    for (std::size_t n = 0; n < placed; ++n) {
        before.emplace_back();
        for (const TStreamSample& s : engine.Streamline(n)) before.back().push_back(s.Pos);
        EXPECT_FALSE(ReachesRightPart(engine.Streamline(n)));
    }
    FillEmptyRegions(engine);
    ASSERT_GT(engine.StreamlineCount(), placed);
    for (std::size_t n = 0; n < placed; ++n) {
        ASSERT_EQ(engine.Streamline(n).size(), before[n].size());
        for (std::size_t k = 0; k < before[n].size(); ++k)
            EXPECT_EQ(engine.Streamline(n)[k].Pos, before[n][k]);
    }
    bool right = false;
    for (std::size_t n = placed; n < engine.StreamlineCount(); ++n)
        right = right || ReachesRightPart(engine.Streamline(n));
    EXPECT_TRUE(right);
    // No free separation cell is left where the flow moves.
    const TDSepGrid& sep = engine.SepGrid();
    for (float y = 1.5f; y < 9.0f; y += 1.0f)
        for (float x = 21.5f; x < 29.0f; x += 1.0f)
            EXPECT_FALSE(sep.IsValidSeed(Vector2(x, y))) << x << ", " << y;
}

}  // namespace
