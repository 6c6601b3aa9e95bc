// A staged file is written beside its target and takes the target's name
// only on Commit; given up, it leaves nothing behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/error.h"
#include "tests/dataset/test_files.h"
#include "tools/fields.h"
#include "ui/filewrite.h"

namespace {


std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(StagedFile, TakesItsNameOnlyOnCommit) {
    TScratchFolder folder;
    const std::string target = folder.File("frame.bmp");
    WriteFile(target, "earlier");
    const std::string bytes = "new frame";
    TStagedFile staged(target, bytes);
    // Written beside the target, which keeps its earlier contents meanwhile.
    EXPECT_EQ(SortedNamesIn(folder.Path()).size(), 2u);
    EXPECT_EQ(Contents(target), "earlier");
    staged.Commit();
    EXPECT_EQ(Contents(target), "new frame");
    EXPECT_EQ(SortedNamesIn(folder.Path()), std::vector<std::string>{"frame.bmp"});
}

TEST(StagedFile, GivenUpLeavesNothingBehind) {
    TScratchFolder folder;
    WriteFile(folder.File("frame.bmp"), "earlier");
    {
        const std::string bytes = "never named";
        TStagedFile staged(folder.File("frame.bmp"), bytes);
        TStagedFile moved(std::move(staged));  // the temporary file goes with it
    }
    EXPECT_EQ(SortedNamesIn(folder.Path()), std::vector<std::string>{"frame.bmp"});
    EXPECT_EQ(Contents(folder.File("frame.bmp")), "earlier");
}

TEST(StagedFile, AMissingFolderIsRefusedAtOnce) {
    TScratchFolder folder;
    const std::string target = folder.File("missing/frame.bmp");
    try {
        TStagedFile staged(target, std::string("x"));
        FAIL() << "staged into a missing folder";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot write file \"" + target + "\": no such file or directory");
    }
}

}  // namespace
