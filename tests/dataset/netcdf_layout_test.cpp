// How a NetCDF file's layout is read: the velocity by its many names, x and
// y from the coordinates whatever the order of the dimensions, variables in
// netCDF-4 groups, levels named by their coordinate and the one nearest the
// surface chosen, fields without levels at every level, and the longitudes
// of a tripolar grid's north fold. Each file is generated small, with a
// known answer.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dataset/netcdf.h"
#include "geometry/error.h"
#include "tests/dataset/netcdf_writer.h"
#include "tests/dataset/test_files.h"

namespace {

using TTexts = std::vector<std::pair<std::string, std::string>>;

// A 3 x 2 longitude/latitude plane with one time; u = 10 i + j, v = -u.
TNcFileContents LonLatPlane() {
    TNcFileContents contents;
    contents.Dims = {{"time", 1}, {"lat", 2}, {"lon", 3}};
    contents.Add("lat", {"lat"}, {10, 11}, {{"units", "degrees_north"}});
    contents.Add("lon", {"lon"}, {20, 21, 22}, {{"units", "degrees_east"}});
    return contents;
}

std::vector<double> PlaneValues(double sign) {
    std::vector<double> values;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) values.push_back(sign * (10 * i + j));
    return values;
}

std::string Written(const TScratchFolder& folder, const TNcFileContents& contents) {
    const std::string path = folder.File("data.nc");
    WriteNetCDF(path, contents);
    return path;
}

// --- the velocity by name ----------------------------------------------------

struct TNameRow {
    const char* Name;
    std::string U, V;
    TTexts UTexts, VTexts;
};

void PrintTo(const TNameRow& row, std::ostream* out) { *out << row.Name; }

class NetCDFVelocityNameTest : public ::testing::TestWithParam<TNameRow> {};

TEST_P(NetCDFVelocityNameTest, FindsTheVelocity) {
    const TNameRow& row = GetParam();
    TScratchFolder folder;
    TNcFileContents contents = LonLatPlane();
    contents.Add("temperature", {"time", "lat", "lon"}, PlaneValues(1));
    contents.Add(row.U, {"time", "lat", "lon"}, PlaneValues(1), row.UTexts);
    contents.Add(row.V, {"time", "lat", "lon"}, PlaneValues(-1), row.VTexts);
    const auto source = TNetCDFSource::Open(Written(folder, contents));
    EXPECT_EQ(source->UName(), row.U);
    EXPECT_EQ(source->VName(), row.V);
    EXPECT_EQ(source->FieldNames(), std::vector<std::string>{"temperature"});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NetCDFVelocityNameTest,
    ::testing::Values(
        TNameRow{"MitgcmUvel", "UVEL", "VVEL", {}, {}}, TNameRow{"UxUy", "ux", "uy", {}, {}},
        TNameRow{"UoVo", "uo", "vo", {}, {}}, TNameRow{"TenMetreWind", "u10", "v10", {}, {}},
        TNameRow{"Reanalysis", "uwnd", "vwnd", {}, {}},
        TNameRow{"SurfaceCurrent", "a", "b", {{"standard_name", "surface_eastward_sea_water_velocity"}},
                 {{"standard_name", "surface_northward_sea_water_velocity"}}},
        TNameRow{"Geostrophic", "a", "b", {{"standard_name", "surface_geostrophic_eastward_sea_water_velocity"}},
                 {{"standard_name", "surface_geostrophic_northward_sea_water_velocity"}}},
        TNameRow{"Wind", "a", "b", {{"standard_name", "eastward_wind"}}, {{"standard_name", "northward_wind"}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- x and y from the coordinates ---------------------------------------------

TEST(NetCDFLayout, AFileStoredLongitudeFirstIsNotTransposed) {
    TScratchFolder folder;
    TNcFileContents contents;
    contents.Dims = {{"time", 1}, {"lon", 3}, {"lat", 2}};
    contents.Add("lat", {"lat"}, {10, 11}, {{"units", "degrees_north"}});
    contents.Add("lon", {"lon"}, {20, 21, 22}, {{"units", "degrees_east"}});
    std::vector<double> u, v;  // stored with lat running fastest
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            u.push_back(10 * i + j);
            v.push_back(-(10 * i + j));
        }
    contents.Add("u", {"time", "lon", "lat"}, u);
    contents.Add("v", {"time", "lon", "lat"}, v);
    contents.Add("depth", {"lon", "lat"}, u);
    const auto source = TNetCDFSource::Open(Written(folder, contents));
    const TGridData& grid = source->Grid();
    ASSERT_EQ(grid.DimX, 3);
    ASSERT_EQ(grid.DimY, 2);
    EXPECT_EQ(GridPoint(grid, 2, 1).x, 22.0f);
    EXPECT_EQ(GridPoint(grid, 2, 1).y, 11.0f);
    const TDataSet data = source->LoadTimestep(0);
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(DataValue(grid, data, i, j, 0), 10.0f * i + j) << i << ", " << j;
            EXPECT_EQ(DataValue(grid, data, i, j, 1), -(10.0f * i + j)) << i << ", " << j;
            EXPECT_EQ(DataValue(grid, data, i, j, 3), 10.0f * i + j) << i << ", " << j;
        }
}

// --- groups -------------------------------------------------------------------

TNcFileContents GroupedFile() {
    TNcFileContents contents = LonLatPlane();
    for (TNcVariableSpec& var : contents.Variables) var.Group = "ocean/surface";
    contents.Add("u", {"time", "lat", "lon"}, PlaneValues(1)).Group = "ocean/surface";
    contents.Add("v", {"time", "lat", "lon"}, PlaneValues(-1)).Group = "ocean/surface";
    contents.Add("title_number", {"time"}, {7}).Group = "ocean";
    return contents;
}

TEST(NetCDFGroups, TheGroupHoldingTheVelocityIsReadUnlessOneIsNamed) {
    TScratchFolder folder;
    const std::string path = Written(folder, GroupedFile());
    const TNetCDFContents contents = InspectNetCDF(path);
    EXPECT_EQ(contents.Groups, (std::vector<std::string>{"/", "/ocean", "/ocean/surface"}));
    EXPECT_EQ(contents.Group, "/ocean/surface");
    ASSERT_EQ(contents.Pairs.size(), 1u);
    EXPECT_EQ(contents.Pairs.front().U, "u");
    EXPECT_TRUE(contents.NeedsChoice());  // several groups to choose from

    for (const std::string& group : {std::string(), std::string("ocean/surface"), std::string("/ocean/surface")}) {
        TNetCDFOptions options;
        options.Group = group;
        const auto source = TNetCDFSource::Open(path, options);
        EXPECT_EQ(source->UName(), "u") << group;
        EXPECT_EQ(GridPoint(source->Grid(), 2, 1).x, 22.0f) << group;
        EXPECT_FLOAT_EQ(DataValue(source->Grid(), source->LoadTimestep(0), 2, 1, 0), 21.0f) << group;
    }
}

TEST(NetCDFGroups, AGroupTheFileLacksIsNamedInTheError) {
    TScratchFolder folder;
    const std::string path = Written(folder, GroupedFile());
    TNetCDFOptions options;
    options.Group = "atmosphere";
    try {
        TNetCDFSource::Open(path, options);
        FAIL() << "opened";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(std::string(error.what()), "NetCDF file " + path + ": there is no group \"atmosphere\"");
    }
    EXPECT_THROW(InspectNetCDF(path, "atmosphere"), EQuorvelError);
}

// --- levels -------------------------------------------------------------------

struct TLevelRow {
    const char* Name;
    std::string Coordinate;             // empty: no coordinate variable
    std::vector<double> Values;
    TTexts Texts;
    std::vector<std::string> Names;
    int Surface;
};

void PrintTo(const TLevelRow& row, std::ostream* out) { *out << row.Name; }

class NetCDFLevelTest : public ::testing::TestWithParam<TLevelRow> {};

// u = 100 k + 10 i + j at level k; a 2-D field "ssh" = 10 i + j.
TNcFileContents LevelledFile(const TLevelRow& row) {
    TNcFileContents contents = LonLatPlane();
    const std::string dim = row.Coordinate.empty() ? "z" : row.Coordinate;
    contents.Dims.insert(contents.Dims.begin() + 1, {dim, 3});
    if (!row.Coordinate.empty()) contents.Add(row.Coordinate, {dim}, row.Values, row.Texts);
    std::vector<double> u, v;
    for (int k = 0; k < 3; ++k)
        for (double value : PlaneValues(1)) {
            u.push_back(100 * k + value);
            v.push_back(-(100 * k + value));
        }
    contents.Add("u", {"time", dim, "lat", "lon"}, u);
    contents.Add("v", {"time", dim, "lat", "lon"}, v);
    contents.Add("ssh", {"time", "lat", "lon"}, PlaneValues(1));
    return contents;
}

TEST_P(NetCDFLevelTest, NamesTheLevelsAndStartsNearestTheSurface) {
    const TLevelRow& row = GetParam();
    TScratchFolder folder;
    const std::string path = Written(folder, LevelledFile(row));
    const TNetCDFContents contents = InspectNetCDF(path);
    const TNetCDFVariable* u = contents.Find("u");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->LevelNames, row.Names);
    EXPECT_EQ(u->SurfaceLevel, row.Surface);

    const auto source = TNetCDFSource::Open(path);
    EXPECT_EQ(source->Level(), row.Surface);
    EXPECT_EQ(source->LevelName(), row.Names[static_cast<std::size_t>(row.Surface)]);
    const std::string named = row.Coordinate.empty() ? "" : ": " + row.Names[static_cast<std::size_t>(row.Surface)];
    EXPECT_EQ(source->Notes(), std::vector<std::string>{"Level " + std::to_string(row.Surface) + " of 3" + named});
    EXPECT_FLOAT_EQ(DataValue(source->Grid(), source->LoadTimestep(0), 2, 1, 0), 100.0f * row.Surface + 21);
}

TEST_P(NetCDFLevelTest, FieldsWithoutLevelsStayAtEveryLevel) {
    TScratchFolder folder;
    const std::string path = Written(folder, LevelledFile(GetParam()));
    for (int level = 0; level < 3; ++level) {
        TNetCDFOptions options;
        options.Level = level;
        const auto source = TNetCDFSource::Open(path, options);
        EXPECT_EQ(source->FieldNames(), std::vector<std::string>{"ssh"}) << level;
        const TDataSet data = source->LoadTimestep(0);
        EXPECT_FLOAT_EQ(DataValue(source->Grid(), data, 2, 1, 0), 100.0f * level + 21) << level;
        EXPECT_FLOAT_EQ(DataValue(source->Grid(), data, 2, 1, 3), 21.0f) << level;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NetCDFLevelTest,
    ::testing::Values(
        TLevelRow{"DepthDown", "depth", {0.5, 10, 50}, {{"units", "m"}, {"positive", "down"}},
                  {"depth 0.5 m", "depth 10 m", "depth 50 m"}, 0},
        TLevelRow{"HeightBelowSurface", "z", {-50, -10, -0.5}, {{"units", "m"}, {"positive", "up"}},
                  {"z -50 m", "z -10 m", "z -0.5 m"}, 2},
        TLevelRow{"PressureFromTheTop", "level", {500, 850, 1000}, {{"units", "hPa"}},
                  {"500 hPa", "850 hPa", "1000 hPa"}, 2},
        TLevelRow{"PressureInMillibars", "level", {1000, 850, 500}, {{"units", "millibars"}},
                  {"1000 millibars", "850 millibars", "500 millibars"}, 0},
        TLevelRow{"RomsSLevels", "s_rho", {-0.98, -0.5, -0.02},
                  {{"standard_name", "ocean_s_coordinate_g2"}, {"positive", "up"}},
                  {"s = -0.98", "s = -0.5", "s = -0.02"}, 2},
        TLevelRow{"NoCoordinate", "", {}, {}, {"level 0", "level 1", "level 2"}, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- the north fold -----------------------------------------------------------

TEST(NetCDFLayout, RowsOfATripolarFoldStartWhereTheRowBeforeStarted) {
    TScratchFolder folder;
    TNcFileContents contents;
    contents.Dims = {{"y", 3}, {"x", 3}};
    // Each row runs east across the date line; the rows start on either side of it.
    contents.Add("nav_lon", {"y", "x"}, {178, -179, -176, -178, -175, -172, 179, -178, -175}, {{"units", "degrees_east"}});
    contents.Add("nav_lat", {"y", "x"}, {70, 70, 70, 71, 71, 71, 72, 72, 72}, {{"units", "degrees_north"}});
    const std::vector<double> ones(9, 1.0);
    contents.Add("u", {"y", "x"}, ones, {{"coordinates", "nav_lon nav_lat"}});
    contents.Add("v", {"y", "x"}, ones, {{"coordinates", "nav_lon nav_lat"}});
    const auto source = TNetCDFSource::Open(Written(folder, contents));
    std::vector<float> longitudes;
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i) longitudes.push_back(GridPoint(source->Grid(), i, j).x);
    EXPECT_EQ(longitudes, (std::vector<float>{178, 181, 184, 182, 185, 188, 179, 182, 185}));
}

}  // namespace
