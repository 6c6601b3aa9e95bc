// The main window's session: a data set is taken over with its range, the
// track bar's moves load their timestep once, a failing load leaves the
// earlier array, and listeners hear each change after it is made.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dataset/timestepfiles.h"
#include "geometry/error.h"
#include "tests/dataset/test_files.h"
#include "tools/fields.h"
#include "view/session.h"

namespace {

using TChange = TSession::TChange;

constexpr std::size_t kKeptBytes = 1 << 20;

std::string StepPath(const std::string& grid, int n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%04d.dat", n);
    return grid.substr(0, grid.size() - 4) + suffix;
}

class SessionTest : public ::testing::Test {
protected:
    SessionTest() {
        FSession.Subscribe([this](TChange change) { FHeard.push_back(change); });
    }

    // A data set of count timesteps as name.gri beside its files.
    std::string Write(const std::string& name, int32_t count) {
        TFieldOptions options;
        options.DimX = 8;
        options.DimY = 4;
        options.Timesteps = count;
        return WriteDataSet(options, FFolder.File(name));
    }

    static std::shared_ptr<const TDataSource> SourceOf(const std::string& grid) {
        std::vector<std::string> files;
        for (const TTimestepFile& file : FindTimestepFiles(grid)) files.push_back(file.Path);
        return std::make_shared<TFileDataSource>(grid, LoadGrid(grid, false, false), std::move(files), false,
                                                 false);
    }

    static bool SameValues(const TDataSet& a, const TDataSet& b) {
        return a.Length() == b.Length() && std::equal(a.Values(), a.Values() + a.Length(), b.Values());
    }

    TDataSet Step(const std::string& grid, int n) const {
        return LoadDataSet(StepPath(grid, n), FSession.Grid(), false, false);
    }

    TScratchFolder FFolder;
    TSession FSession{kKeptBytes};
    std::vector<TChange> FHeard;
};

TEST_F(SessionTest, StartsWithoutADataSet) {
    EXPECT_EQ(FSession.Grid().PointCount(), 0u);
    EXPECT_TRUE(FSession.FileList().empty());
    EXPECT_TRUE(FSession.Data().Empty());
    EXPECT_EQ(FSession.TimestepCount(), 0u);
    EXPECT_EQ(FSession.Position(), 0);
    EXPECT_EQ(FSession.Maximum(), TSession::kInitialMaximum);
    EXPECT_FALSE(FSession.Playing());
}

TEST_F(SessionTest, OpeningTakesOverGridFilesAndRange) {
    const std::string grid = Write("gyre", 3);
    FSession.Open(SourceOf(grid));
    EXPECT_EQ(FSession.Grid().DimX, 8);
    EXPECT_EQ(FSession.FileList(),
              (std::vector<std::string>{StepPath(grid, 0), StepPath(grid, 1), StepPath(grid, 2)}));
    EXPECT_EQ(FSession.Maximum(), 2);
    EXPECT_EQ(FSession.Position(), 0);
    // The array stays until the track bar loads one.
    EXPECT_TRUE(FSession.Data().Empty());
    EXPECT_EQ(FHeard, std::vector<TChange>{TChange::DataSet});
}

// Opening a data set of `files` timesteps with the track bar at `position`.
struct TRangeRow {
    const char* Name;
    int Files;
    int Position;
    int MaximumAfter;
    int PositionAfter;
    bool Loads;
};

class SessionRangeTest : public SessionTest, public ::testing::WithParamInterface<TRangeRow> {};

TEST_P(SessionRangeTest, APositionBeyondTheNewRangeMovesAndLoads) {
    FSession.SelectTimestep(GetParam().Position);  // nothing open: moves without loading
    FHeard.clear();
    const std::string grid = Write("set", GetParam().Files);
    FSession.Open(SourceOf(grid));
    EXPECT_EQ(FSession.Maximum(), GetParam().MaximumAfter);
    EXPECT_EQ(FSession.Position(), GetParam().PositionAfter);
    EXPECT_EQ(FSession.Data().Empty(), !GetParam().Loads);
    if (GetParam().Loads) {
        EXPECT_TRUE(SameValues(FSession.Data(), Step(grid, GetParam().PositionAfter)));
        // The windows hear of the data set before its timestep reaches them.
        EXPECT_EQ(FHeard, (std::vector<TChange>{TChange::DataSet, TChange::Data, TChange::Position}));
    } else {
        EXPECT_EQ(FHeard, std::vector<TChange>{TChange::DataSet});
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SessionRangeTest,
                         ::testing::Values(TRangeRow{"Inside", 10, 8, 9, 8, false},
                                           TRangeRow{"Beyond", 5, 8, 4, 4, true},
                                           TRangeRow{"NoFilesKeepTheRange", 0, 6, 10, 6, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SessionTest, ReopeningRefillsTheOneFileList) {
    FSession.Open(SourceOf(Write("ten", 10)));
    const std::vector<std::string>* list = &FSession.FileList();
    FSession.Open(SourceOf(Write("two", 2)));
    EXPECT_EQ(&FSession.FileList(), list);
    EXPECT_EQ(list->size(), 2u);
}

TEST_F(SessionTest, SelectingATimestepLoadsItOnce) {
    const std::string grid = Write("gyre", 3);
    FSession.Open(SourceOf(grid));
    FHeard.clear();
    FSession.SelectTimestep(1);
    EXPECT_TRUE(SameValues(FSession.Data(), Step(grid, 1)));
    EXPECT_EQ(FSession.ShownTimestep(), 1);
    EXPECT_EQ(FHeard, (std::vector<TChange>{TChange::Data, TChange::Position}));
    // The same position again loads nothing: the file is gone, the array stays.
    const TDataSet loaded = FSession.Data();
    std::filesystem::remove(StepPath(grid, 1));
    FSession.SelectTimestep(1);
    EXPECT_TRUE(FSession.Data().SameArray(loaded));
}

TEST_F(SessionTest, AFailingLoadKeepsTheArrayAndMovesThePosition) {
    const std::string grid = Write("gyre", 3);
    FSession.Open(SourceOf(grid));
    FSession.SelectTimestep(1);
    const TDataSet before = FSession.Data();
    std::ofstream(StepPath(grid, 2), std::ios::binary) << "short";
    FHeard.clear();
    try {
        FSession.SelectTimestep(2);
        FAIL() << "a wrong-size timestep was loaded";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(std::string(error.what()), "Dataset File " + StepPath(grid, 2) + " has wrong size!");
    }
    EXPECT_TRUE(FSession.Data().SameArray(before));
    EXPECT_EQ(FSession.Position(), 2);
    EXPECT_EQ(FHeard, std::vector<TChange>{TChange::Position});
}

TEST_F(SessionTest, APositionBeyondTheFilesShowsTimestepZero) {
    FSession.Open(SourceOf(Write("gyre", 0)));
    FSession.SelectTimestep(7);
    EXPECT_EQ(FSession.Position(), 7);
    EXPECT_EQ(FSession.ShownTimestep(), 0);
    EXPECT_TRUE(FSession.Data().Empty());
}

TEST_F(SessionTest, ShowingALoadedTimestepTakesItsArray) {
    const std::string grid = Write("gyre", 3);
    FSession.Open(SourceOf(grid));
    const TDataSet loaded = FSession.LoadTimestep(2);
    FHeard.clear();
    FSession.ShowTimestep(2, loaded);
    EXPECT_TRUE(FSession.Data().SameArray(loaded));
    EXPECT_EQ(FSession.Position(), 2);
    EXPECT_EQ(FHeard, (std::vector<TChange>{TChange::Data, TChange::Position}));
}

TEST_F(SessionTest, PlaybackChangesAreHeardOnlyWhenTheyChangeSomething) {
    FSession.SetPlaying(true);
    FSession.SetPlaying(true);
    FSession.SetPlaying(false);
    FSession.SetLoop(true);  // as it starts
    FSession.SetLoop(false);
    FSession.SetFramesPerSecond(TSession::kDefaultFramesPerSecond);
    EXPECT_EQ(FHeard, std::vector<TChange>(3, TChange::Playback));
    EXPECT_FALSE(FSession.Playing());
    EXPECT_FALSE(FSession.Loop());
}

struct TRateRow {
    const char* Name;
    int Asked;
    int Rate;
};

class SessionRateTest : public SessionTest, public ::testing::WithParamInterface<TRateRow> {};

TEST_P(SessionRateTest, RatesAreClampedToTheirRange) {
    FSession.SetFramesPerSecond(GetParam().Asked);
    EXPECT_EQ(FSession.FramesPerSecond(), GetParam().Rate);
}

INSTANTIATE_TEST_SUITE_P(Rows, SessionRateTest,
                         ::testing::Values(TRateRow{"Inside", 25, 25}, TRateRow{"Zero", 0, 1},
                                           TRateRow{"Negative", -5, 1}, TRateRow{"Fastest", 60, 60},
                                           TRateRow{"BeyondFastest", 1000, 60}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The timestep after position in a data set of three, looping or not.
struct TNextRow {
    const char* Name;
    bool Loop;
    int Position;
    int Next;
};

class SessionNextTest : public SessionTest, public ::testing::WithParamInterface<TNextRow> {};

TEST_P(SessionNextTest, PlaybackGoesOnOrEnds) {
    FSession.Open(SourceOf(Write("gyre", 3)));
    FSession.SetLoop(GetParam().Loop);
    EXPECT_EQ(FSession.NextPosition(GetParam().Position), GetParam().Next);
}

INSTANTIATE_TEST_SUITE_P(Rows, SessionNextTest,
                         ::testing::Values(TNextRow{"Inside", false, 1, 2}, TNextRow{"EndStops", false, 2, -1},
                                           TNextRow{"EndLoops", true, 2, 0},
                                           TNextRow{"BeyondTheFilesLoops", true, 7, 0},
                                           TNextRow{"BeyondTheFilesStops", false, 7, -1}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SessionTest, NothingPlaysWithoutTimesteps) {
    EXPECT_EQ(FSession.NextPosition(0), -1);
}

TEST_F(SessionTest, CapturesGoToTheChosenFolderElseTheProgramsFolder) {
    FSession.SetProgramFolder("/opt/quorvel");
    EXPECT_EQ(FSession.CaptureFolder(), "/opt/quorvel");
    EXPECT_FALSE(FSession.CaptureFolderChosen());
    FSession.SetCaptureFolder("/home/frames");
    EXPECT_EQ(FSession.CaptureFolder(), "/home/frames");
    EXPECT_TRUE(FSession.CaptureFolderChosen());
}

TEST_F(SessionTest, ClosingReleasesTheDataSet) {
    FSession.Open(SourceOf(Write("gyre", 2)));
    FSession.Close();
    EXPECT_TRUE(FSession.FileList().empty());
    EXPECT_EQ(FSession.Source(), nullptr);
    EXPECT_EQ(FSession.Series(), nullptr);
    EXPECT_EQ(FSession.TimestepCount(), 0u);
}

}  // namespace
