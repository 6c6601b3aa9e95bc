// Timestep files are found beside their grid file by name; how names
// compare as text is handed in.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dataset/timestepfiles.h"
#include "tests/dataset/test_files.h"

namespace {

void Touch(const std::string& path, std::size_t bytes = 0) {
    std::ofstream(path, std::ios::binary) << std::string(bytes, '\0');
}

std::vector<std::string> PathsOf(const std::vector<TTimestepFile>& files) {
    std::vector<std::string> paths;
    for (const TTimestepFile& file : files) paths.push_back(file.Path);
    return paths;
}

struct TStemRow {
    const char* Name;
    const char* Text;
    const char* Stem;
    const char* Directory;
};

class FileTextTest : public ::testing::TestWithParam<TStemRow> {};

TEST_P(FileTextTest, ExtensionAndDirectory) {
    EXPECT_EQ(RemoveExtension(GetParam().Text), GetParam().Stem);
    EXPECT_EQ(DirectoryPart(GetParam().Text), GetParam().Directory);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FileTextTest,
    ::testing::Values(TStemRow{"Plain", "/d/flow.gri", "/d/flow", "/d/"},
                      TStemRow{"NoExtension", "/d/flow", "/d/flow", "/d/"},
                      TStemRow{"DotInFolder", "/d.x/flow", "/d.x/flow", "/d.x/"},
                      TStemRow{"LastDotOnly", "/d/a.b.gri", "/d/a.b", "/d/"},
                      TStemRow{"BareName", "flow.gri", "flow", ""},
                      TStemRow{"DotFile", "/d/.gri", "/d/", "/d/"}, TStemRow{"Empty", "", "", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

class TimestepFilesTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return FFolder.File(name); }
    TScratchFolder FFolder;
};

TEST_F(TimestepFilesTest, FilesOfTheGridsNameAreFoundWithTheirSizes) {
    Touch(Path("run.gri"));
    Touch(Path("run0002.dat"), 24);
    Touch(Path("run0001.dat"), 12);
    Touch(Path("other.dat"));
    Touch(Path("run0003.txt"));
    const std::vector<TTimestepFile> found = FindTimestepFiles(Path("run.gri"));
    EXPECT_EQ(PathsOf(found), (std::vector<std::string>{Path("run0001.dat"), Path("run0002.dat")}));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].Size, 12);
    EXPECT_EQ(found[1].Size, 24);
}

TEST_F(TimestepFilesTest, PlainRulesFoldAsciiCaseAndOrderByBytes) {
    Touch(Path("Run.GRI"));
    for (const char* name : {"runb.dat", "RUNA.DAT", "runa.Dat", "run10.dat", "run2.dat"}) Touch(Path(name));
    EXPECT_EQ(PathsOf(FindTimestepFiles(Path("Run.GRI"))),
              (std::vector<std::string>{Path("RUNA.DAT"), Path("run10.dat"), Path("run2.dat"),
                                        Path("runa.Dat"), Path("runb.dat")}));
}

TEST_F(TimestepFilesTest, TheGivenTextRulesMatchAndOrder) {
    Touch(Path("run.gri"));
    for (const char* name : {"run1.dat", "run2.dat", "RUN3.dat", "flow.dat"}) Touch(Path(name));
    TFileNameText text;
    // Case counts, and the list runs backwards.
    text.StartsWithIgnoringCase = [](const std::string& name, const std::string& prefix) {
        return name.starts_with(prefix);
    };
    text.Before = [](const std::string& a, const std::string& b) { return a > b; };
    EXPECT_EQ(PathsOf(FindTimestepFiles(Path("run.gri"), text)),
              (std::vector<std::string>{Path("run2.dat"), Path("run1.dat")}));
}

TEST_F(TimestepFilesTest, FoldersHiddenFilesAndLinksToFoldersAreSkipped) {
    Touch(Path("flow.gri"));
    Touch(Path("flow0001.dat"));
    std::filesystem::create_directory(Path("flow0002.dat"));
    std::filesystem::create_directory_symlink(Path("flow0002.dat"), Path("flow0003.dat"));
    std::filesystem::create_symlink(Path("flow0001.dat"), Path("flow0004.dat"));
    std::filesystem::create_symlink(Path("missing"), Path("flow0005.dat"));
    Touch(Path(".flow0006.dat"));
    EXPECT_EQ(PathsOf(FindTimestepFiles(Path("flow.gri"))),
              (std::vector<std::string>{Path("flow0001.dat"), Path("flow0004.dat")}));
}

TEST_F(TimestepFilesTest, WildcardCharactersInTheNameAreLiteral) {
    Touch(Path("r[un]?*.gri"));
    Touch(Path("r[un]?*1.dat"));
    Touch(Path("ru1.dat"));
    Touch(Path("rn1.dat"));
    EXPECT_EQ(PathsOf(FindTimestepFiles(Path("r[un]?*.gri"))),
              (std::vector<std::string>{Path("r[un]?*1.dat")}));
}

TEST_F(TimestepFilesTest, ABareNameIsSearchedInTheWorkingFolder) {
    Touch(Path("bare.gri"));
    Touch(Path("bare0001.dat"));
    const std::filesystem::path earlier = std::filesystem::current_path();
    std::filesystem::current_path(FFolder.Path());
    const std::vector<std::string> found = PathsOf(FindTimestepFiles("bare.gri"));
    std::filesystem::current_path(earlier);
    EXPECT_EQ(found, (std::vector<std::string>{"bare0001.dat"}));
}

TEST_F(TimestepFilesTest, AMissingFolderFindsNothing) {
    EXPECT_TRUE(FindTimestepFiles(Path("gone/run.gri")).empty());
}

}  // namespace
