// A data source's timesteps as pathlines read them.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "dataset/gridwriter.h"
#include "geometry/error.h"
#include "tests/dataset/test_files.h"
#include "tools/fields.h"
#include "view/timeseries.h"

namespace {

TEST(TimeSeries, HoldsEveryTimestepsTimeAndLoadsIt) {
    TScratchFolder folder;
    TFieldOptions options;
    options.DimX = 6;
    options.DimY = 4;
    options.Timesteps = 3;
    options.TimestepDelta = 0.5f;
    const std::string gridFile = WriteDataSet(options, folder.File("flow"));
    const TGridData grid = LoadGrid(gridFile, false, false);
    std::vector<std::string> files;
    for (int32_t k = 0; k < 3; ++k) files.push_back(TimestepFileName(gridFile, k, 4));
    const auto source = std::make_shared<const TFileDataSource>(gridFile, grid, files, false, false);
    const std::shared_ptr<const TTimeSeries> series = TimeSeriesOf(source);
    EXPECT_EQ(series->Times, (std::vector<double>{0.0, 0.5, 1.0}));
    const TDataSet loaded = series->Load(2);
    const TDataSet direct = source->LoadTimestep(2);
    ASSERT_EQ(loaded.Length(), direct.Length());
    EXPECT_EQ(std::memcmp(loaded.Values(), direct.Values(), loaded.Length() * sizeof(float)), 0);
}

// With a budget, the timesteps loaded first are kept: a file that changes
// afterwards is read no more while the one beyond the budget is read again.
TEST(TimeSeries, KeepsTheFirstTimestepsWithinItsBudget) {
    TScratchFolder folder;
    TFieldOptions options;
    options.DimX = 6;
    options.DimY = 4;
    options.Timesteps = 2;
    const std::string gridFile = WriteDataSet(options, folder.File("flow"));
    const TGridData grid = LoadGrid(gridFile, false, false);
    const std::vector<std::string> files{TimestepFileName(gridFile, 0, 4), TimestepFileName(gridFile, 1, 4)};
    const auto source = std::make_shared<const TFileDataSource>(gridFile, grid, files, false, false);
    const std::size_t oneTimestep = source->LoadTimestep(0).Length() * sizeof(float);
    const std::shared_ptr<const TTimeSeries> series = TimeSeriesOf(source, oneTimestep);
    const TDataSet first = series->Load(0);
    (void)series->Load(1);  // beyond the budget
    WriteFile(files[0], "short");
    WriteFile(files[1], "short");
    EXPECT_EQ(series->Load(0).Values(), first.Values());  // the very array kept
    EXPECT_THROW(series->Load(1), EQuorvelError);
}

}  // namespace
