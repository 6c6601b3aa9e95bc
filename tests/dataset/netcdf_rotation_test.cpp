// Velocity components along a model grid's axes come out eastward and
// northward: the generated imitations store the known flow of
// tests/dataset/geo_fixtures.h along their grid lines, and every mass point
// of the data set holds the flow at its longitude and latitude.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "dataset/netcdf.h"
#include "tests/dataset/geo_fixtures.h"
#include "tests/dataset/test_files.h"

namespace {

struct TRotationRow {
    const char* Name;
    void (*Write)(const std::string& path);
    std::vector<std::string> Notes;
    // m/s, of a flow of 1 m/s: staggered components are averaged onto the
    // mass points, and NEMO's sit half a cell (30 km) from them unannounced.
    float Tolerance;
};

void PrintTo(const TRotationRow& row, std::ostream* out) { *out << row.Name; }

class NetCDFRotationTest : public ::testing::TestWithParam<TRotationRow> {};

// The largest difference of a component from the true flow at its point.
float WorstDifference(const TDataSource& source) {
    const TGridData& grid = source.Grid();
    const TDataSet data = source.LoadTimestep(0);
    float worst = 0;
    for (int32_t j = 0; j < grid.DimY; ++j) {
        for (int32_t i = 0; i < grid.DimX; ++i) {
            const TVector3 point = GridPoint(grid, i, j);
            const geo_fixture::TEastNorth flow = geo_fixture::TrueFlow({point.x, point.y});
            worst = std::max({worst, std::fabs(DataValue(grid, data, i, j, 0) - static_cast<float>(flow.U)),
                              std::fabs(DataValue(grid, data, i, j, 1) - static_cast<float>(flow.V))});
        }
    }
    return worst;
}

TEST_P(NetCDFRotationTest, EveryMassPointHoldsTheEastwardAndNorthwardFlow) {
    const TRotationRow& row = GetParam();
    TScratchFolder folder;
    const std::string path = folder.File("data.nc");
    row.Write(path);
    const auto source = TNetCDFSource::Open(path);
    EXPECT_TRUE(source->Grid().Geographic);
    EXPECT_EQ(source->Notes(), row.Notes);
    EXPECT_LT(WorstDifference(*source), row.Tolerance);
}

const std::string kByGridLines =
    "Velocity turned from the grid's axes to east/north by the directions of the grid lines";

INSTANTIATE_TEST_SUITE_P(
    Files, NetCDFRotationTest,
    ::testing::Values(
        TRotationRow{"LonLatCurrents", geo_fixture::WriteLonLatCurrents, {}, 1e-6f},
        TRotationRow{"RomsAngle", geo_fixture::WriteRotatedRoms,
                     {"Velocity turned from the grid's axes to east/north by \"angle\""}, 1e-3f},
        TRotationRow{"RomsWithoutAngle", geo_fixture::WriteRotatedRomsWithoutAngle, {kByGridLines}, 1e-3f},
        TRotationRow{"WrfCosineAndSine", geo_fixture::WriteLambertWrf,
                     {"Level 0 of 2",
                      "Velocity turned from the grid's axes to east/north by \"COSALPHA\" and \"SINALPHA\""},
                     2e-3f},
        TRotationRow{"NemoGridLines", geo_fixture::WriteNemoLike, {kByGridLines}, 2e-2f}),
    [](const auto& info) { return std::string(info.param.Name); });

// Each component is judged by what its own file says of it.
TEST(NetCDFRotation, AVelocitySplitOverTwoFilesIsTurnedByTheGridLines) {
    TScratchFolder folder;
    const std::string u = folder.File("grid_U.nc"), v = folder.File("grid_V.nc");
    geo_fixture::WriteNemoPair(u, v);
    const auto source = TNetCDFSource::Open(std::vector<std::string>{u, v});
    EXPECT_EQ(source->UName(), "uo");
    EXPECT_EQ(source->VName(), "vo");
    EXPECT_EQ(source->Notes(), std::vector<std::string>{kByGridLines});
    EXPECT_LT(WorstDifference(*source), 2e-2f);
}

}  // namespace
