// Several NetCDF files as one data set: a velocity split over two files on
// one grid (NEMO-like grid_U and grid_V), a series split over three daily
// files given in any order, and the sets that cannot make one data set.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/netcdf_series.h"
#include "geometry/error.h"
#include "tests/dataset/netcdf_files.h"

namespace {

constexpr int32_t kU = 0, kV = 1, kFirstFieldSlot = 3;

std::vector<std::string> Files(std::initializer_list<const char*> names) {
    std::vector<std::string> files;
    for (const char* name : names) files.push_back(NetCDFTestFile(name));
    return files;
}

std::string MessageOf(const std::vector<std::string>& files) {
    try {
        TNetCDFSeries::Open(files);
    } catch (const EQuorvelError& error) {
        return error.what();
    }
    return "opened";
}

class NetCDFSplitVelocityTest : public ::testing::TestWithParam<std::vector<std::string>> {};

// uo = 0.1 (i + 1) + t in grid_U, vo = -0.05 (j + 1) - t and the field
// zos = 100 t + 10 j + i in grid_V. The V points lie half a cell west and
// north of the U points: vo on the U point (i, j) is the mean of its values
// at rows j - 1 and j.
TEST_P(NetCDFSplitVelocityTest, TakesEachComponentFromItsFile) {
    const auto source = TNetCDFSeries::Open(GetParam());
    ASSERT_EQ(source->TimestepCount(), 2u);
    EXPECT_EQ(source->FileName(), NetCDFTestFile("nemo_grid_U"));
    EXPECT_EQ(source->FieldNames(), std::vector<std::string>{"zos"});
    const TGridData& grid = source->Grid();
    EXPECT_EQ(grid.DimX, 4);
    EXPECT_EQ(grid.DimY, 3);
    const TDataSet data = source->LoadTimestep(1);
    EXPECT_FLOAT_EQ(DataValue(grid, data, 2, 1, kU), 1.3f);
    EXPECT_FLOAT_EQ(DataValue(grid, data, 2, 1, kV), -1.075f);
    EXPECT_FLOAT_EQ(DataValue(grid, data, 2, 0, kV), -1.05f);  // the first row keeps its one neighbour
    EXPECT_FLOAT_EQ(DataValue(grid, data, 2, 1, kFirstFieldSlot), 112.0f);
    EXPECT_EQ(source->TimestepLabel(1), "2020-01-02T00:00:00");
}

INSTANTIATE_TEST_SUITE_P(Orders, NetCDFSplitVelocityTest,
                         ::testing::Values(Files({"nemo_grid_U", "nemo_grid_V"}),
                                           Files({"nemo_grid_V", "nemo_grid_U"})),
                         [](const auto& info) { return info.index == 0 ? "UFirst" : "VFirst"; });

TEST(NetCDFSeries, JoinsFilesThatContinueEachOtherInTimeOrder) {
    // The third day counts in days since 2000, the others in hours since 1950.
    const auto source = TNetCDFSeries::Open(Files({"series_day3", "series_day1", "series_day2"}));
    ASSERT_EQ(source->TimestepCount(), 6u);
    EXPECT_EQ(source->Grid().Timesteps, 6);
    EXPECT_EQ(source->FieldNames(), std::vector<std::string>{"thetao"});
    const std::vector<std::string> dates = {"2020-01-01T00:00:00", "2020-01-01T12:00:00", "2020-01-02T00:00:00",
                                            "2020-01-02T12:00:00", "2020-01-03T00:00:00", "2020-01-03T12:00:00"};
    for (std::size_t k = 0; k < dates.size(); ++k) {
        const TDataSet data = source->LoadTimestep(k);
        EXPECT_EQ(source->TimestepLabel(k), dates[k]);
        EXPECT_FLOAT_EQ(DataValue(source->Grid(), data, 0, 0, kU), static_cast<float>(k)) << k;
        EXPECT_FLOAT_EQ(DataValue(source->Grid(), data, 3, 2, kV), -static_cast<float>(k) - 0.2f) << k;
        EXPECT_FLOAT_EQ(DataValue(source->Grid(), data, 1, 1, kFirstFieldSlot), 10.0f + k) << k;
    }
    EXPECT_THROW(source->LoadTimestep(6), EQuorvelError);
    EXPECT_THROW(source->TimestepLabel(6), EQuorvelError);
}

// The step of the joined times, in the units the files share.
struct TDeltaRow {
    const char* Name;
    std::vector<std::string> Files;
    float Delta;
};

void PrintTo(const TDeltaRow& row, std::ostream* out) { *out << row.Name; }

class NetCDFSeriesDeltaTest : public ::testing::TestWithParam<TDeltaRow> {};

TEST_P(NetCDFSeriesDeltaTest, IsTheStepOfEveryTime) {
    EXPECT_EQ(TNetCDFSeries::Open(GetParam().Files)->Grid().TimestepDelta, GetParam().Delta);
}

INSTANTIATE_TEST_SUITE_P(
    Series, NetCDFSeriesDeltaTest,
    ::testing::Values(TDeltaRow{"EquallySpaced", Files({"series_day2", "series_day1"}), 12},
                      TDeltaRow{"GapAtTheJoin", Files({"series_day1", "series_day5"}), 0},
                      TDeltaRow{"UnitsDiffer", Files({"series_day1", "series_day2", "series_day3"}), 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(NetCDFSeries, PairsOfFilesContinueEachOtherInTime) {
    const auto source = TNetCDFSeries::Open(
        Files({"nemo_grid_V_day3", "nemo_grid_U", "nemo_grid_U_day3", "nemo_grid_V"}));
    ASSERT_EQ(source->TimestepCount(), 4u);
    EXPECT_EQ(source->TimestepLabel(2), "2020-01-03T00:00:00");
    const TDataSet third = source->LoadTimestep(3);
    EXPECT_FLOAT_EQ(DataValue(source->Grid(), third, 2, 1, kU), 1.3f);
    EXPECT_FLOAT_EQ(DataValue(source->Grid(), third, 2, 1, kV), -1.075f);
}

// Times of files in other units are counted in the units of the first:
// the third day's "days since 2000-01-01" become hours since 1950.
TEST(NetCDFSeries, TimesCountInTheUnitsOfTheFirstFile) {
    const auto joined = TNetCDFSeries::Open(Files({"series_day3", "series_day1", "series_day2"}));
    std::vector<double> times;
    for (std::size_t k = 0; k < joined->TimestepCount(); ++k) times.push_back(joined->TimestepTime(k));
    EXPECT_EQ(times, (std::vector<double>{613608, 613620, 613632, 613644, 613656, 613668}));
    const auto sameUnits = TNetCDFSeries::Open(Files({"series_day2", "series_day1"}));
    EXPECT_EQ(sameUnits->TimestepTime(3), 613644);
}

TEST(NetCDFSeries, FieldsOfEveryFileAreLabelledFromTheirOwnFile) {
    const auto source = TNetCDFSeries::Open(Files({"nemo_grid_U", "nemo_grid_V"}));
    const TFieldLabels labels = source->Labels();
    EXPECT_EQ(labels.VelocityUnits, "m/s");
    ASSERT_EQ(labels.Fields.size(), 1u);
    EXPECT_EQ(labels.Fields[0].Name, "sea surface height");
    EXPECT_EQ(labels.Fields[0].Units, "m");
}

TEST(NetCDFSeries, NotesOfTheSlicesAreKeptOnce) {
    const auto single = TNetCDFSeries::Open(Files({"nemo_grid_U", "nemo_grid_V"}));
    const auto days = TNetCDFSeries::Open(Files({"nemo_grid_V_day3", "nemo_grid_U", "nemo_grid_U_day3", "nemo_grid_V"}));
    ASSERT_FALSE(single->Notes().empty());
    EXPECT_EQ(days->Notes(), single->Notes());
    EXPECT_EQ(days->Labels(), single->Labels());
}

TEST(NetCDFSeries, OneFileIsItsOwnSource) {
    const auto source = TNetCDFSeries::Open(Files({"series_day2"}));
    EXPECT_NE(dynamic_cast<const TNetCDFSource*>(source.get()), nullptr);
    EXPECT_EQ(source->TimestepCount(), 2u);
}

struct TRefusalRow {
    const char* Name;
    std::vector<std::string> Files;
    std::string Message;
};

void PrintTo(const TRefusalRow& row, std::ostream* out) { *out << row.Name; }

class NetCDFSeriesRefusalTest : public ::testing::TestWithParam<TRefusalRow> {};

TEST_P(NetCDFSeriesRefusalTest, SaysWhichFilesDoNotFit) {
    EXPECT_EQ(MessageOf(GetParam().Files), GetParam().Message);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, NetCDFSeriesRefusalTest,
    ::testing::Values(
        TRefusalRow{"SameDayTwice", Files({"series_day1", "series_day2", "series_day1"}),
                    "The NetCDF files " + NetCDFTestFile("series_day1") + " and " + NetCDFTestFile("series_day1") +
                        " overlap in time: the first ends at 2020-01-01T12:00:00, the second begins at "
                        "2020-01-01T00:00:00"},
        TRefusalRow{"KindsNotMatched", Files({"series_day1", "series_day2", "nemo_grid_U"}),
                    "The NetCDF files " + NetCDFTestFile("series_day1") + ", " + NetCDFTestFile("series_day2") +
                        " and " + NetCDFTestFile("nemo_grid_U") +
                        " hold different variables but are not as many: each time slice needs one file of "
                        "every kind"},
        TRefusalRow{"NothingOnTheGrid", Files({"series_day1", "dateline"}),
                    "NetCDF file " + NetCDFTestFile("dateline") +
                        ": holds neither a velocity component nor a field on the grid of \"uo\" in " +
                        NetCDFTestFile("series_day1")},
        TRefusalRow{"OtherGrid", Files({"series_day1", "series_shifted"}),
                    "The NetCDF file " + NetCDFTestFile("series_shifted") + " does not continue " +
                        NetCDFTestFile("series_day1") + ": its grid, velocity or fields differ"},
        TRefusalRow{"OtherCalendar", Files({"series_day1", "series_noleap"}),
                    "The NetCDF files " + NetCDFTestFile("series_day1") + " and " + NetCDFTestFile("series_noleap") +
                        " count their times in different calendars (standard and noleap)"},
        TRefusalRow{"NoFile", {}, "No NetCDF file given"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
