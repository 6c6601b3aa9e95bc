/*
 * Checks how a timestep file becomes an array of floats: its size must fit the grid header
 * exactly, and two options reverse the bytes or swap velocity components. LoadDataSet is tested
 * with files in a scratch folder, ParseDataSet with bytes in memory. ErrorOf turns a thrown error
 * into text so that messages can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/vis.h"
#include "tests/dataset/test_files.h"
#include "tools/fields.h"

namespace {

// 4 * 3 points with 3 + 2 floats each make 60 floats, or 240 bytes.
const TGridHeader kGrid{4, 3, 1, 2, 10, 0.5f};

// Catches only the library's own error type; another exception still ends the test as a failure.
std::string ErrorOf(auto&& action) {
    try {
        action();
    } catch (const EQuorvelError& error) {
        return error.what();
    }
    return "no error";
}

TEST(TimestepFile, LoadsExactSizeAndAddressesRecords) {
    TScratchFolder folder;
    std::vector<float> values(60);
    for (std::size_t index = 0; index < values.size(); ++index) values[index] = static_cast<float>(index);
    const std::string path = folder.File("run0000.dat");
    WriteFile(path, EncodeValues(values));
    const TDataSet data = LoadDataSet(path, kGrid, false, false);
    ASSERT_EQ(data.Length(), 60u);
    // (row 1 * 4 + column 2) * 5 + component 1 = 31.
    EXPECT_EQ(data[31], 31.0f);  // y velocity of column 2, row 1
}

TEST(TimestepFile, WrongSizesNameThePath) {
    TScratchFolder folder;
    // One float too few, one too many, and an empty file.
    for (std::size_t size : {236u, 244u, 0u}) {
        const std::string path = folder.File("bad" + std::to_string(size) + ".dat");
        WriteFile(path, std::string(size, '\0'));
        EXPECT_EQ(ErrorOf([&] { LoadDataSet(path, kGrid, false, false); }),
                  "Dataset File " + path + " has wrong size!");
    }
    EXPECT_NE(ErrorOf([&] { LoadDataSet(folder.File("none.dat"), kGrid, false, false); })
                  .find("none.dat"),
              std::string::npos);
}

TEST(TimestepFile, ReverseAndHurricaneActOnBytesAndRecords) {
    const TGridHeader grid{1, 1, 1, 2, 1, 1.0f};
    const std::vector<float> record{1, 2, 3, 7, 8};
    for (bool reverse : {false, true}) {
        const TDataSet data = ParseDataSet(EncodeValues(record, reverse), grid, reverse, true, "x");
        ASSERT_EQ(data.Length(), 5u);
        // The first two components change places and the rest stay. Reversed input is encoded
        // reversed as well, so both passes expect the same numbers.
        EXPECT_EQ(std::vector<float>(data.Values(), data.Values() + 5), (std::vector<float>{2, 1, 3, 7, 8}));
    }
    // The bytes of 1.0f with the highest first. The explicit length keeps the zero bytes, which
    // would otherwise end the string.
    const TDataSet one = ParseDataSet(std::string("\x3F\x80\x00\x00\0\0\0\0\0\0\0\0", 12),
                                      {1, 1, 1, 0, 1, 1.0f}, true, false, "x");
    EXPECT_EQ(one[0], 1.0f);
}

TEST(TimestepFile, EmptyGridAndLayers) {
    const TGridHeader empty{0, 3, 1, 2, 1, 1.0f};
    for (bool option : {false, true})
        EXPECT_TRUE(ParseDataSet("", empty, option, option, "e").Empty());
    // A grid without points wants a file of 0 bytes, so even one float is too much.
    EXPECT_EQ(ErrorOf([&] { ParseDataSet("abcd", empty, false, false, "e.dat"); }),
              "Dataset File e.dat has wrong size!");
    EXPECT_EQ(TimestepFileSize({4, 3, 2, 2, 1, 1.0f}), 2 * TimestepFileSize(kGrid));
    // Without additional fields a point takes three floats, 12 bytes.
    EXPECT_EQ(TimestepFileSize({4, 3, 1, 0, 1, 1.0f}), 4 * 3 * 12);
}

TEST(TimestepFile, CopiesShareTheArray) {
    const TDataSet data = ParseDataSet(std::string(12, '\0'), {1, 1, 1, 0, 1, 1.0f}, false, false, "x");
    const TDataSet copy = data;
    EXPECT_TRUE(copy.SameArray(data));
    EXPECT_EQ(copy.Values(), data.Values());
}

}  // namespace
