// File names that are not valid UTF-8 reach the file system byte for byte.

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/dataset/test_files.h"
#include "tools/fields.h"
#include "ui/commandline.h"
#include "ui/filenames.h"

namespace {

// Sends file names made of arbitrary bytes through QString and back and demands the same bytes.
// The table test calls FromFileName and ToFileName directly. The other test uses the pair on disk:
// it writes a data set, looks up its timesteps and renders one through the batch command, so a
// step that changed a byte would miss its file.
struct TNameRow {
    const char* Name;
    std::string Bytes;
    bool ValidUtf8;
};

class FileNameTest : public ::testing::TestWithParam<TNameRow> {};

TEST_P(FileNameTest, BytesSurviveTheText) {
    const QString text = FromFileName(GetParam().Bytes);
    EXPECT_EQ(ToFileName(text), GetParam().Bytes);
    // fromStdString decodes UTF-8 and replaces what is invalid, so it can serve as the expected
    // text only for valid rows.
    if (GetParam().ValidUtf8) {
        EXPECT_EQ(text, QString::fromStdString(GetParam().Bytes));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FileNameTest,
    ::testing::Values(TNameRow{"Ascii", "/data/run.gri", true},
                      TNameRow{"Utf8", "/data/caf\xc3\xa9/\xe2\x82\xac\xf0\x9f\x8c\x8a.gri", true},
                      TNameRow{"Latin1", "/data/caf\xe9.gri", false},
                      TNameRow{"CutShort", "run\xe2\x82", false},
                      TNameRow{"Overlong", "a\xc0\xaf", false},
                      TNameRow{"EncodedSurrogate", "a\xed\xa0\x80z", false},
                      TNameRow{"BeyondUnicode", "a\xf4\x90\x80\x80", false},
                      TNameRow{"LoneContinuation", "\x80\xbf", false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A data set in a folder and under a name that are not valid UTF-8 is found
// and drawn.
TEST(FileNames, DataSetUnderLatin1NamesIsRendered) {
    TScratchFolder folder;
    const std::string latin1Folder = folder.File("caf\xe9");
    std::filesystem::create_directory(latin1Folder);
    TFieldOptions options;
    options.DimX = 8;
    options.DimY = 6;
    options.Timesteps = 2;
    const std::string grid = WriteDataSet(options, latin1Folder + "/gr\xef" "d");
    const std::vector<TTimestepFile> found = FindTimestepFiles(grid, PlatformFileNameText());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].Path, latin1Folder + "/gr\xef" "d" "0001.dat");

    const std::string frame = latin1Folder + "/fr\xe2" "me.png";
    std::ostringstream out, err;
    const int code = RunBatchCommand(
        ParseCommandLine({"render", FromFileName(grid), "-o", FromFileName(frame), "--timestep", "1",
                          "--mode", "arrows", "--size", "64x48"}),
        out, err);
    ASSERT_EQ(code, kExitSuccess) << err.str();
    EXPECT_TRUE(std::filesystem::exists(frame));
}

// The platform's rules fold case beyond ASCII, as the plain ones do not, and
// carry names that are not valid UTF-8 through unchanged.
struct TFoldRow {
    const char* Name;
    std::string FileName;
    std::string Prefix;
    bool Platform;
    bool Plain;
};

class FileNameFoldTest : public ::testing::TestWithParam<TFoldRow> {};

TEST_P(FileNameFoldTest, PrefixIgnoringCase) {
    EXPECT_EQ(PlatformFileNameText().StartsWithIgnoringCase(GetParam().FileName, GetParam().Prefix),
              GetParam().Platform);
    EXPECT_EQ(PlainFileNameText().StartsWithIgnoringCase(GetParam().FileName, GetParam().Prefix),
              GetParam().Plain);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FileNameFoldTest,
    ::testing::Values(TFoldRow{"Ascii", "RUN0001.DAT", "run", true, true},
                      TFoldRow{"Accented", "\xc3\x89T\xc3\x89" "0001.dat", "\xc3\xa9t\xc3\xa9", true, false},
                      TFoldRow{"Latin1Bytes", "GR\xef" "D0001.dat", "gr\xef" "d", true, true},
                      TFoldRow{"OtherName", "flow0001.dat", "run", false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
