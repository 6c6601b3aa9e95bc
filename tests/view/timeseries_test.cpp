// A data source's timesteps as pathlines read them.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "dataset/gridwriter.h"
#include "geometry/error.h"
#include "tests/dataset/small_file_dataset.h"
#include "view/timeseries.h"

namespace {

TEST(TimeSeries, HoldsEveryTimestepsTimeAndLoadsIt) {
    TScratchFolder folder;
    const TSmallFileDataSet set = WriteSmallFileDataSet(folder, 3, 0.5f);
    const auto source = std::make_shared<const TFileDataSource>(set.GridFile, set.Grid, set.Files, false, false);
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
    const TSmallFileDataSet set = WriteSmallFileDataSet(folder, 2);
    const std::vector<std::string>& files = set.Files;
    const auto source = std::make_shared<const TFileDataSource>(set.GridFile, set.Grid, files, false, false);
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
