// A data set in words: the files, the grid, the velocity, the fields with
// their long names and units, the levels and the date of every timestep.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/datasetinfo.h"
#include "dataset/netcdf_series.h"
#include "tests/dataset/geo_fixtures.h"
#include "tests/dataset/netcdf_files.h"
#include "tests/dataset/test_files.h"
#include "tools/fields.h"

namespace {

TEST(DataSetInfo, DescribesAVelocitySplitOverTwoFiles) {
    const auto source = TNetCDFSeries::Open({NetCDFTestFile("nemo_grid_V"), NetCDFTestFile("nemo_grid_U")});
    EXPECT_EQ(DescribeDataSet(*source),
              "Files: " + NetCDFTestFile("nemo_grid_U") + "\n       " + NetCDFTestFile("nemo_grid_V") +
                  "\n"
                  "Grid: 4 x 3 points, curvilinear, geographic (longitude, latitude)\n"
                  "Velocity: u = uo (ocean current along i-axis, m/s), v = vo (ocean current along j-axis, m/s)\n"
                  "Fields: 1\n"
                  "  1: zos (sea surface height, m)\n"
                  "Levels: 1 along depthu, level 0 read\n"
                  "Note: Level 0 of 1: depthu 0.494 m\n"
                  "Note: v \"vo\" averaged from its V points onto the U points of u \"uo\"\n"
                  "Note: Velocity turned from the grid's axes to east/north by the directions of the grid lines\n"
                  "Timesteps: 2\n"
                  "  0: 2020-01-01T00:00:00\n"
                  "  1: 2020-01-02T00:00:00\n");
}

TEST(DataSetInfo, SaysHowTheVelocityWasTurned) {
    TScratchFolder folder;
    const std::string wrf = folder.File("wrf.nc"), roms = folder.File("roms.nc");
    geo_fixture::WriteLambertWrf(wrf);
    geo_fixture::WriteRotatedRoms(roms);
    const std::string wrfText = DescribeDataSet(*TNetCDFSource::Open(wrf));
    EXPECT_NE(wrfText.find("Grid: 50 x 36 points, curvilinear, geographic (longitude, latitude)\n"),
              std::string::npos)
        << wrfText;
    EXPECT_NE(wrfText.find("Note: Velocity turned from the grid's axes to east/north by \"COSALPHA\" and "
                           "\"SINALPHA\"\n"),
              std::string::npos)
        << wrfText;
    EXPECT_NE(wrfText.find("Levels: 2 along bottom_top, level 0 read\n"), std::string::npos) << wrfText;
    const std::string romsText = DescribeDataSet(*TNetCDFSource::Open(roms));
    EXPECT_NE(romsText.find("Note: Velocity turned from the grid's axes to east/north by \"angle\"\n"),
              std::string::npos)
        << romsText;
}

TEST(DataSetInfo, ListsEveryFileAndDateOfASeries) {
    const auto source = TNetCDFSeries::Open(
        {NetCDFTestFile("series_day2"), NetCDFTestFile("series_day3"), NetCDFTestFile("series_day1")});
    EXPECT_EQ(DescribeDataSet(*source),
              "Files: " + NetCDFTestFile("series_day1") + "\n       " + NetCDFTestFile("series_day2") +
                  "\n       " + NetCDFTestFile("series_day3") +
                  "\n"
                  "Grid: 4 x 3 points, rectilinear, geographic (longitude, latitude)\n"
                  "Velocity: u = uo (eastward_sea_water_velocity, m s-1), v = vo (northward_sea_water_velocity, "
                  "m s-1)\n"
                  "Fields: 1\n"
                  "  1: thetao (Temperature, degrees_C)\n"
                  "Levels: 1\n"
                  "Timesteps: 6\n"
                  "  0: 2020-01-01T00:00:00\n"
                  "  1: 2020-01-01T12:00:00\n"
                  "  2: 2020-01-02T00:00:00\n"
                  "  3: 2020-01-02T12:00:00\n"
                  "  4: 2020-01-03T00:00:00\n"
                  "  5: 2020-01-03T12:00:00\n");
}

TEST(DataSetInfo, NamesTheTimestepFilesOfAGridFile) {
    TScratchFolder folder;
    TFieldOptions options;
    options.DimX = 8;
    options.DimY = 4;
    options.Timesteps = 2;
    options.AdditionalFields = 1;
    options.Curvilinear = false;
    const std::string grid = WriteDataSet(options, folder.File("gyre"));
    const TFileDataSource source(grid, LoadGrid(grid, false, false),
                                 {folder.File("gyre0000.dat"), folder.File("gyre0001.dat")}, false, false);
    EXPECT_EQ(DescribeDataSet(source), "File: " + grid +
                                           "\n"
                                           "Grid: 8 x 4 points, rectilinear (grid file)\n"
                                           "Velocity: u, v of the timestep files\n"
                                           "Fields: 1\n"
                                           "  1: Field 1\n"
                                           "Timesteps: 2\n"
                                           "  0: gyre0000.dat\n"
                                           "  1: gyre0001.dat\n");
}

// The dates of each calendar, as the summary ends.
struct TCalendarRow {
    const char* Name;
    const char* File;
    std::string Ending;
};

void PrintTo(const TCalendarRow& row, std::ostream* out) { *out << row.Name; }

class DataSetInfoCalendarTest : public ::testing::TestWithParam<TCalendarRow> {};

TEST_P(DataSetInfoCalendarTest, EndsWithTheDates) {
    const std::string text = DescribeDataSet(*TNetCDFSource::Open(NetCDFTestFile(GetParam().File)));
    ASSERT_GE(text.size(), GetParam().Ending.size());
    EXPECT_EQ(text.substr(text.size() - GetParam().Ending.size()), GetParam().Ending);
}

INSTANTIATE_TEST_SUITE_P(
    Calendars, DataSetInfoCalendarTest,
    ::testing::Values(TCalendarRow{"Gregorian", "series_day3",
                                   "Timesteps: 2\n  0: 2020-01-03T00:00:00\n  1: 2020-01-03T12:00:00\n"},
                      TCalendarRow{"ProlepticGregorian", "proleptic",
                                   "Timesteps: 2\n  0: 1582-10-04T00:00:00\n  1: 1582-10-05T00:00:00\n"},
                      TCalendarRow{"NoLeap", "noleap",
                                   "Timesteps: 2\n  0: 2001-03-01T00:00:00\n  1: 2001-03-02T00:00:00\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
