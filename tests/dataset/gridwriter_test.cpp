// Our own file pair as a data source, and writing grid and timestep files.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "dataset/gridwriter.h"
#include "geometry/error.h"
#include "tests/dataset/small_file_dataset.h"
#include "tests/dataset/test_files.h"
#include "tools/fields.h"

namespace {

struct THeaderRow {
    const char* Name;
    float Delta;
    float ReadBack;  // the delta the written header parses to
};

// GoogleTest finds this overload through the row's type and prints the name in failures, where it
// would otherwise dump the struct's bytes.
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
    // The span built next has a fixed extent, so a text of another length must stop the test here,
    // before the parser could read past its end.
    ASSERT_EQ(text.size(), kGridHeaderSize);
    const TGridHeader parsed = ParseGridHeader(std::span<const char, kGridHeaderSize>(text.data(), kGridHeaderSize));
    EXPECT_EQ(parsed.DimX, 120);
    EXPECT_EQ(parsed.DimY, 80);
    EXPECT_EQ(parsed.AdditionalFields, 2);
    EXPECT_EQ(parsed.Timesteps, 50);
    // Compared exactly, not within a tolerance: 0.1f has to survive the trip through decimal text
    // as the same float.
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
    // Five numbers of ten digits take 50 characters before any separator or the delta, so no
    // formatting could fit them.
    header.DimX = header.DimY = header.DimZ = header.AdditionalFields = header.Timesteps = 2000000000;
    EXPECT_THROW(FormatGridHeader(header), EQuorvelError);
}

TEST(GridWriter, TimestepNamesSortInTimestepOrder) {
    // The ".gri" ending is dropped and the index is padded with zeros to the given width: 7 at
    // width 4 becomes 0007, so that sorting by name does not put 10 before 9.
    EXPECT_EQ(TimestepFileName("/d/flow.gri", 7, 4), "/d/flow0007.dat");
    // The dot belongs to the folder, not to an ending, so nothing may be cut off there. Five
    // digits fill width 5 without padding.
    EXPECT_EQ(TimestepFileName("/d.x/flow", 12345, 5), "/d.x/flow12345.dat");
}

TEST(FileDataSource, LoadsTheNamedFilesAndLabelsThemByName) {
    TScratchFolder folder;
    const TSmallFileDataSet set = WriteSmallFileDataSet(folder, 2);
    const TGridData& grid = set.Grid;
    const std::string& second = set.Files[1];
    const TFileDataSource source(set.GridFile, grid, set.Files, false, false);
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

// --- converting a whole set --------------------------------------------------

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file data set of size x 4 points and three timesteps written as base.
TFileDataSource WrittenSource(const std::string& base, int32_t sizeX) {
    TFieldOptions options;
    options.DimX = sizeX;
    options.DimY = 4;
    options.Timesteps = 3;
    const std::string gridFile = WriteDataSet(options, base);
    std::vector<std::string> files;
    for (std::size_t t = 0; t < 3; ++t) files.push_back(TimestepFileName(gridFile, t, 4));
    return TFileDataSource(gridFile, LoadGrid(gridFile, false, false), files, false, false);
}

TEST(ConvertDataSource, AFailureLeavesTheEarlierSetAsItWas) {
    TScratchFolder folder;
    const std::filesystem::path out = folder.Path() / "out";
    std::filesystem::create_directory(out);
    const std::string gridFile = (out / "out.gri").string();
    ASSERT_EQ(ConvertDataSource(WrittenSource(folder.File("first"), 6), gridFile).size(), 3u);
    const std::vector<std::string> earlier = NamesIn(out);
    std::vector<std::string> bytes;
    for (const std::string& name : earlier) bytes.push_back(FileBytes((out / name).string()));

    // A second data set of another grid whose middle timestep file is cut short.
    const TFileDataSource second = WrittenSource(folder.File("second"), 5);
    std::filesystem::resize_file(second.Files()[1], 8);
    EXPECT_THROW(ConvertDataSource(second, gridFile), EQuorvelError);
    ASSERT_EQ(NamesIn(out), earlier);  // no temporaries either
    for (std::size_t k = 0; k < earlier.size(); ++k)
        EXPECT_EQ(FileBytes((out / earlier[k]).string()), bytes[k]) << earlier[k];
}

TEST(ConvertDataSource, RemovesTheTemporariesAKilledConversionLeft) {
    TScratchFolder folder;
    const std::filesystem::path out = folder.Path() / "out";
    std::filesystem::create_directory(out);
    for (const char* name : {".out0001.dat.Ab12Cd", ".out.gri.x1y2z3", ".notes.txt.Ab12Cd", ".out0001.dat.long123",
                             ".outer0001.dat.Ab12Cd"})
        std::ofstream((out / name).string()) << "left behind";
    ConvertDataSource(WrittenSource(folder.File("flow"), 6), (out / "out.gri").string());
    EXPECT_EQ(NamesIn(out), (std::vector<std::string>{".notes.txt.Ab12Cd", ".out0001.dat.long123",
                                                      ".outer0001.dat.Ab12Cd", "out.gri", "out0000.dat",
                                                      "out0001.dat", "out0002.dat"}));
}

}  // namespace
