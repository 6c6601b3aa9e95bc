// Our own file pair as a data source, and writing grid and timestep files.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "dataset/gridwriter.h"
#include "geometry/error.h"
#include "tests/dataset/test_files.h"
#include "tools/fields.h"

namespace {

struct THeaderRow {
    const char* Name;
    float Delta;
    float ReadBack;  // the delta the written header parses to
};

void PrintTo(const THeaderRow& row, std::ostream* out) { *out << row.Name; }

class GridHeaderWriteTest : public ::testing::TestWithParam<THeaderRow> {};

TEST_P(GridHeaderWriteTest, ParsesBackToTheSameNumbers) {
    TGridHeader header;
    header.DimX = 120;
    header.DimY = 80;
    header.DimZ = 1;
    header.AdditionalFields = 2;
    header.Timesteps = 50;
    header.TimestepDelta = GetParam().Delta;
    const std::string text = FormatGridHeader(header);
    ASSERT_EQ(text.size(), kGridHeaderSize);
    const TGridHeader parsed = ParseGridHeader(std::span<const char, kGridHeaderSize>(text.data(), kGridHeaderSize));
    EXPECT_EQ(parsed.DimX, 120);
    EXPECT_EQ(parsed.DimY, 80);
    EXPECT_EQ(parsed.AdditionalFields, 2);
    EXPECT_EQ(parsed.Timesteps, 50);
    EXPECT_EQ(parsed.TimestepDelta, GetParam().ReadBack) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GridHeaderWriteTest,
    ::testing::Values(THeaderRow{"Tenth", 0.1f, 0.1f}, THeaderRow{"Whole", 3600.0f, 3600.0f},
                      THeaderRow{"Zero", 0.0f, 0.0f}, THeaderRow{"NegativeAsZero", -6.0f, 0.0f},
                      THeaderRow{"NaNAsZero", std::numeric_limits<float>::quiet_NaN(), 0.0f},
                      THeaderRow{"Small", 1e-12f, 1e-12f},
                      // Too many decimals for the header: rounded to fit.
                      THeaderRow{"Tiny", 1e-25f, 0.0f}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(GridHeaderWrite, RefusesNumbersBeyondFortyBytes) {
    TGridHeader header;
    header.DimX = header.DimY = header.DimZ = header.AdditionalFields = header.Timesteps = 2000000000;
    EXPECT_THROW(FormatGridHeader(header), EQuorvelError);
}

TEST(GridWriter, TimestepNamesSortInTimestepOrder) {
    EXPECT_EQ(TimestepFileName("/d/flow.gri", 7, 4), "/d/flow0007.dat");
    EXPECT_EQ(TimestepFileName("/d.x/flow", 12345, 5), "/d.x/flow12345.dat");
}

TEST(FileDataSource, LoadsTheNamedFilesAndLabelsThemByName) {
    TScratchFolder folder;
    TFieldOptions options;
    options.DimX = 6;
    options.DimY = 4;
    options.Timesteps = 2;
    const std::string gridFile = WriteDataSet(options, folder.File("flow"));
    const TGridData grid = LoadGrid(gridFile, false, false);
    const std::string second = TimestepFileName(gridFile, 1, 4);
    const TFileDataSource source(gridFile, grid, {TimestepFileName(gridFile, 0, 4), second}, false, false);
    EXPECT_EQ(source.TimestepCount(), 2u);
    EXPECT_EQ(source.TimestepLabel(1), "flow0001.dat");
    EXPECT_EQ(source.FieldNames().size(), static_cast<std::size_t>(grid.AdditionalFields));
    const TDataSet loaded = source.LoadTimestep(1);
    const TDataSet direct = LoadDataSet(second, grid, false, false);
    ASSERT_EQ(loaded.Length(), direct.Length());
    EXPECT_EQ(std::memcmp(loaded.Values(), direct.Values(), loaded.Length() * sizeof(float)), 0);
    EXPECT_THROW(source.LoadTimestep(2), EQuorvelError);
    // The physical time of timestep k is k times the grid's TimestepDelta.
    ASSERT_GT(grid.TimestepDelta, 0.0f);
    EXPECT_EQ(source.TimestepTime(0), 0.0);
    EXPECT_EQ(source.TimestepTime(1), static_cast<double>(grid.TimestepDelta));
}

}  // namespace
