#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "dataset/datasource.h"
#include "dataset/recordranges.h"
#include "dataset/timesteparrays.h"
#include "dataset/vis.h"
#include "tests/dataset/small_file_dataset.h"
#include "tests/dataset/test_files.h"
#include "tools/fields.h"

namespace {

const TGridHeader kGrid{4, 3, 1, 1, 2, 0.5f};
constexpr std::size_t kValues = 4 * 3 * 4;

std::vector<float> ValuesOf(const TDataSet& data) { return {data.Values(), data.Values() + data.Length()}; }

// Two timestep files of kGrid whose values differ everywhere.
struct TTwoTimesteps {
    TScratchFolder Folder;
    std::string First = Folder.File("run0000.dat");
    std::string Second = Folder.File("run0001.dat");
    TTwoTimesteps() {
        std::vector<float> first(kValues), second(kValues);
        for (std::size_t n = 0; n < kValues; ++n) {
            first[n] = static_cast<float>(n);
            second[n] = -static_cast<float>(n) - 0.5f;
        }
        WriteFile(First, EncodeValues(first));
        WriteFile(Second, EncodeValues(second));
    }
};

// A timestep read into the array of the one before holds its own values,
// those of a read into a fresh array, and nothing of the one before.
TEST(TimestepArrays, AnArrayGivenBackHoldsTheNextTimestepAsAFreshReadDoes) {
    const TTwoTimesteps files;
    const auto arrays = std::make_shared<TTimestepArrays>(2);
    const float* firstArray = nullptr;
    {
        const TDataSet first = LoadDataSet(files.First, kGrid, false, false, arrays.get());
        ASSERT_EQ(first.Length(), kValues);
        firstArray = first.Values();
    }
    EXPECT_EQ(arrays->KeptCount(), 1u);
    const TDataSet second = LoadDataSet(files.Second, kGrid, false, false, arrays.get());
    EXPECT_EQ(second.Values(), firstArray);
    EXPECT_EQ(ValuesOf(second), ValuesOf(LoadDataSet(files.Second, kGrid, false, false)));
    EXPECT_EQ(arrays->KeptCount(), 0u);
}

TEST(TimestepArrays, AnArrayStillHeldIsNeverHandedOut) {
    const auto arrays = std::make_shared<TTimestepArrays>(4);
    const std::shared_ptr<float[]> held = arrays->Take(kValues);
    std::shared_ptr<float[]> dropped = arrays->Take(kValues);
    EXPECT_NE(dropped.get(), held.get());
    const float* droppedArray = dropped.get();
    dropped.reset();
    const std::shared_ptr<float[]> again = arrays->Take(kValues);
    EXPECT_EQ(again.get(), droppedArray);
    // Nothing is kept now, and an array of another length is a new one.
    const std::shared_ptr<float[]> longer = arrays->Take(2 * kValues);
    EXPECT_NE(longer.get(), held.get());
    EXPECT_NE(longer.get(), again.get());
}

struct TKeptRow {
    const char* Name;
    std::size_t Takes;  // the store is told of
    std::size_t Taken;  // at once, then all let go
    std::size_t Kept;
};

class TimestepArraysKeptTest : public ::testing::TestWithParam<TKeptRow> {};

// The store keeps what it will still hand out, and no more.
TEST_P(TimestepArraysKeptTest, KeepsNoMoreThanItHasStillToHandOut) {
    const TKeptRow& row = GetParam();
    const auto arrays = std::make_shared<TTimestepArrays>(row.Takes);
    std::vector<std::shared_ptr<float[]>> taken;
    for (std::size_t n = 0; n < row.Taken; ++n) taken.push_back(arrays->Take(kValues));
    taken.clear();
    EXPECT_EQ(arrays->KeptCount(), row.Kept);
}

INSTANTIATE_TEST_SUITE_P(Rows, TimestepArraysKeptTest,
                         ::testing::Values(TKeptRow{"MoreToCome", 5, 2, 2}, TKeptRow{"OneToCome", 3, 2, 1},
                                           TKeptRow{"AllTaken", 2, 2, 0}, TKeptRow{"TakenBeyondItsCount", 1, 3, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Arrays given back beyond what is still to come are freed; the last take
// lets go of those kept of another length.
TEST(TimestepArrays, TheLastTakeLetsGoOfTheArraysKept) {
    const auto arrays = std::make_shared<TTimestepArrays>(3);
    {
        const std::shared_ptr<float[]> first = arrays->Take(kValues), second = arrays->Take(kValues);
    }
    ASSERT_EQ(arrays->KeptCount(), 1u);
    const std::shared_ptr<float[]> longer = arrays->Take(2 * kValues);
    EXPECT_EQ(arrays->KeptCount(), 0u);
}

// A store asked for arrays without end keeps the one given back last, and
// lets go of it once an array of another count is asked for.
TEST(TimestepArrays, KeepingTheLatestHandsOutTheArrayGivenBackLast) {
    const std::shared_ptr<TTimestepArrays> arrays = TTimestepArrays::KeepingTheLatest();
    std::shared_ptr<float[]> earlier = arrays->Take(kValues), later = arrays->Take(kValues);
    const float* const latest = later.get();
    earlier.reset();
    later.reset();
    EXPECT_EQ(arrays->KeptCount(), 1u);
    const std::shared_ptr<float[]> again = arrays->Take(kValues);
    EXPECT_EQ(again.get(), latest);
    EXPECT_EQ(arrays->KeptCount(), 0u);
}

TEST(TimestepArrays, KeepingTheLatestLetsGoOfAnArrayOfAnotherCount) {
    const std::shared_ptr<TTimestepArrays> arrays = TTimestepArrays::KeepingTheLatest();
    arrays->Take(kValues).reset();
    ASSERT_EQ(arrays->KeptCount(), 1u);
    const std::shared_ptr<float[]> longer = arrays->Take(2 * kValues);
    EXPECT_EQ(arrays->KeptCount(), 0u);
    for (std::size_t k = 0; k < 2 * kValues; ++k) longer[k] = 1.0f;  // all of it is its own
    EXPECT_EQ(longer[2 * kValues - 1], 1.0f);
}

TEST(TimestepArrays, AnArrayMayOutliveItsStore) {
    auto arrays = std::make_shared<TTimestepArrays>(2);
    std::shared_ptr<float[]> values = arrays->Take(kValues);
    arrays.reset();
    values[kValues - 1] = 1.0f;
    EXPECT_EQ(values[kValues - 1], 1.0f);
}

// A grid-file source reads into the store's arrays the values, and the
// ranges, that it reads without one.
TEST(TimestepArrays, AFileSourceReadsIntoTheStore) {
    TScratchFolder folder;
    const TSmallFileDataSet set = WriteSmallFileDataSet(folder, 2);
    const TFileDataSource source(set.GridFile, set.Grid, set.Files, false, false);
    const auto arrays = std::make_shared<TTimestepArrays>(3);
    for (std::size_t timestep : {0u, 1u}) {
        const TDataSet fresh = LoadMeasuredTimestep(source, timestep);
        const TDataSet reusing = LoadMeasuredTimestep(source, timestep, arrays.get());
        EXPECT_EQ(ValuesOf(reusing), ValuesOf(fresh));
        ASSERT_TRUE(reusing.Ranges());
        EXPECT_EQ(reusing.Ranges()->Max, fresh.Ranges()->Max);
        EXPECT_EQ(reusing.Ranges()->Min, fresh.Ranges()->Min);
    }
    EXPECT_EQ(arrays->KeptCount(), 1u);
}

}  // namespace
