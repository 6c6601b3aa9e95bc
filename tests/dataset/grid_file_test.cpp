/*
 * Checks the reading of grid files at three levels: the 40-byte text header alone, a whole file
 * held in memory, and a file on disk. Header tests pad a short text to full size and parse it,
 * while the later ones encode a header with points and compare what ParseGrid or LoadGrid returns.
 * Failures arrive as EQuorvelError, and most tests compare the whole message, so rewording one
 * means changing the tables here too. The disk tests create their files in a scratch folder, which
 * has to stay alive until the load has finished.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dataset/vis.h"
#include "tests/dataset/test_files.h"
#include "tools/fields.h"

namespace {

// resize works both ways: a short text is filled up with blanks, a long one is cut at
// kGridHeaderSize. The test of a number that runs up to the header's end relies on the cut.
std::string Header(const std::string& text) {
    std::string bytes = text;
    bytes.resize(kGridHeaderSize, ' ');
    return bytes;
}

// The span has a fixed length and does not look at the string's size, so header must hold at least
// kGridHeaderSize bytes. Pass it through Header first.
TGridHeader Parse(const std::string& header) {
    return ParseGridHeader(std::span<const char, kGridHeaderSize>(header.data(), kGridHeaderSize));
}

// Returns a text even on success, so a header that is wrongly accepted fails the comparison with
// "no error" in the output. Exceptions of other types pass through and fail the test.
std::string ErrorOf(const std::string& header) {
    try {
        Parse(header);
    } catch (const EQuorvelError& error) {
        return error.what();
    }
    return "no error";
}

struct THeaderCase {
    const char* name;
    // A std::string, because one case carries a zero byte, at which a plain C string would end.
    std::string header;
    std::string message;
};

class HeaderErrors : public ::testing::TestWithParam<THeaderCase> {};

TEST_P(HeaderErrors, RaiseTheDocumentedMessage) {
    EXPECT_EQ(ErrorOf(GetParam().header), GetParam().message);
}

// Sets a byte after the string is built, since a zero inside a literal would end the conversion to
// std::string. position must be below the text's size; position 3 of "SN4DB" is the D.
std::string WithByte(std::string text, std::size_t position, char byte) {
    text[position] = byte;
    return text;
}

// The range cases each cross a different limit. 2147483648 is one more than a signed 32-bit
// integer holds. 100000 * 100000 is 10^10 points, too many for 32 bits, and 100000 * 1000000000 *
// 100000 is 10^19, which overflows even signed 64-bit arithmetic, so a wrapped product must not
// pass as small. In the last case 10^8 points of 12 bytes make 1200000000 bytes, which fits; it is
// the timestep file, with 3 additional fields per point, that goes over 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Grid, HeaderErrors,
    ::testing::Values(
        THeaderCase{"LowerCaseSignature", Header("sn4db 4 3 1 2 10 0.5"), "No correct header found!"},
        THeaderCase{"TabAfterSignature", Header("SN4DB\t4 3 1 2 10 0.5"), "No correct header found!"},
        THeaderCase{"ZeroInSignature", WithByte(Header("SN4DB 4 3 1 2 10 0.5"), 3, '\0'),
                    "No correct header found!"},
        THeaderCase{"TabBetweenIntegers", Header("SN4DB 4 3\t1 2 10 0.5"), "'' is not a valid integer value"},
        THeaderCase{"TabBeforeDelta", Header("SN4DB 4 3 1 2 10\t0.5"), "No correct header found!"},
        THeaderCase{"FiveNumbers", Header("SN4DB 4 3 1 2 10"), "No correct header found!"},
        THeaderCase{"FourNumbers", Header("SN4DB 4 3 1 2"), "'' is not a valid integer value"},
        THeaderCase{"PointInInteger", Header("SN4DB 12.5 3 1 2 10 0.5"), "'12.5' is not a valid integer value"},
        THeaderCase{"TwoPointsInDelta", Header("SN4DB 4 3 1 2 10 1.2.3"), "No correct header found!"},
        THeaderCase{"IntegerBeyondRange", Header("SN4DB 2147483648 1 1 0 1 1"),
                    "'2147483648' is not a valid integer value"},
        THeaderCase{"SignIsNoDigit", Header("SN4DB -4 3 1 2 10 0.5"), "'' is not a valid integer value"},
        THeaderCase{"ProductsBeyond32Bits", Header("SN4DB 100000 100000 1 0 1 1"),
                    "Grid dimensions 100000 : 100000 : 1 with 0 additional fields are too large: the "
                    "point block or a timestep file would exceed 2147483647 bytes"},
        THeaderCase{"ProductsBeyond64Bits", Header("SN4DB 100000 1000000000 100000 1 0 1"),
                    "Grid dimensions 100000 : 1000000000 : 100000 with 1 additional fields are too "
                    "large: the point block or a timestep file would exceed 2147483647 bytes"},
        THeaderCase{"TimestepBeyond32Bits", Header("SN4DB 10000 10000 1 3 1 1"),
                    "Grid dimensions 10000 : 10000 : 1 with 3 additional fields are too large: the "
                    "point block or a timestep file would exceed 2147483647 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridHeader, ParsesTheSixNumbers) {
    // All six values differ, so two fields read in the wrong order cannot go unnoticed.
    const TGridHeader header = Parse(Header("SN4DB 4 3 1 2 10 0.5"));
    EXPECT_EQ(header.DimX, 4);
    EXPECT_EQ(header.DimY, 3);
    EXPECT_EQ(header.DimZ, 1);
    EXPECT_EQ(header.AdditionalFields, 2);
    EXPECT_EQ(header.Timesteps, 10);
    EXPECT_EQ(header.TimestepDelta, 0.5f);
}

TEST(GridHeader, BlanksAndTrailingBytesAreIgnored) {
    std::string header = Header("SN4DB   120    80 1  2 50   0.1 trailing");
    // The text fills all 40 bytes, and byte 37 is the second i of "trailing". A zero there, after
    // the last number, does no harm, whereas one in the signature is an error.
    header[37] = '\0';
    const TGridHeader parsed = Parse(header);
    EXPECT_EQ(parsed.DimX, 120);
    EXPECT_EQ(parsed.DimY, 80);
    EXPECT_EQ(parsed.Timesteps, 50);
    EXPECT_EQ(parsed.TimestepDelta, 0.1f);
}

TEST(GridHeader, DeltaPointMayStandFirstLastOrAlone) {
    EXPECT_EQ(Parse(Header("SN4DB 1 1 1 0 1 .5")).TimestepDelta, 0.5f);
    EXPECT_EQ(Parse(Header("SN4DB 1 1 1 0 1 5.")).TimestepDelta, 5.0f);
    // A point without digits counts as 0, not as an error; a second point is what makes the delta
    // invalid.
    EXPECT_EQ(Parse(Header("SN4DB 1 1 1 0 1 .")).TimestepDelta, 0.0f);
    // A number running up to byte 39 is cut there.
    EXPECT_EQ(Parse(Header("SN4DB 1 1 1 0 1 0.25000000000000000000001")).TimestepDelta, 0.25f);
}

TEST(GridFile, LoadsPointsWithByteOrderAndAxisSwap) {
    const TGridHeader header{2, 1, 1, 0, 1, 1.0f};
    const std::vector<TVector3> points{{1, 2, 3}, {4, 5, 6}};
    for (bool reverse : {false, true}) {
        for (bool swap : {false, true}) {
            // The file is encoded and parsed with the same reverse flag, so the two must cancel
            // out. The encoder knows nothing of swap: only the parser exchanges x and y, turning
            // (4, 5, 6) into (5, 4, 6) with z unchanged.
            const TGridData grid = ParseGrid(EncodeGridFile(header, points, reverse), reverse, swap);
            // ASSERT, because the next check indexes point 1 and must not run on a shorter vector.
            ASSERT_EQ(grid.PointCount(), 2u);
            const TVector3 expected = swap ? Vector3(5, 4, 6) : Vector3(4, 5, 6);
            EXPECT_EQ((*grid.Points)[1], expected) << reverse << swap;
        }
    }
}

TEST(GridFile, ReverseReadsBigEndianOne) {
    std::string bytes = EncodeGridHeader({1, 1, 1, 0, 1, 1.0f});
    // The explicit length 4 keeps the two zero bytes, at which the literal would otherwise end.
    // The 8 zeros after it are y and z.
    bytes += std::string("\x3F\x80\x00\x00", 4) + std::string(8, '\0');
    EXPECT_EQ((*ParseGrid(bytes, true, false).Points)[0].x, 1.0f);
    // Unreversed on a little-endian machine, the same bytes read as 0x0000803F, a denormal of
    // about 4.6e-41. It is above zero but below the smallest normal float, hence the two bounds.
    const float raw = (*ParseGrid(bytes, false, false).Points)[0].x;
    EXPECT_GT(raw, 0.0f);
    EXPECT_LT(raw, 1e-38f);
}

TEST(GridFile, ShortInputsAreRejected) {
    // The inner handler checks the text and throws again, so that EXPECT_THROW still sees the
    // exception and checks its type. 39 bytes are one short of a header.
    EXPECT_THROW(
        {
            try {
                ParseGrid(std::string(39, ' '), false, false);
            } catch (const EQuorvelError& error) {
                EXPECT_STREQ(error.what(), "File too small");
                throw;
            }
        },
        EQuorvelError);
    // A point block cut short is an error naming both sizes, not silent zeros.
    const std::string bytes = EncodeGridFile({2, 1, 1, 0, 1, 1.0f}, {{1, 2, 3}, {4, 5, 6}}).substr(0, 40 + 18);
    try {
        ParseGrid(bytes, false, false, "short.gri");
        FAIL() << "no error";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(),
                     "Grid file short.gri is too short: its header announces 24 bytes of grid "
                     "points, but only 18 bytes follow the header");
    }
}

TEST(GridFile, EmptyGridAndTrailingBytes) {
    // 0 * 5 * 1 gives no points, so a file that ends right after its header is complete.
    EXPECT_EQ(ParseGrid(EncodeGridHeader({0, 5, 1, 0, 1, 1.0f}), false, false).PointCount(), 0u);
    // Four bytes more than the header announces are ignored; only too few are an error.
    const std::string bytes = EncodeGridFile({1, 1, 1, 0, 1, 1.0f}, {{7, 8, 9}}) + "junk";
    EXPECT_EQ((*ParseGrid(bytes, false, false).Points)[0], Vector3(7, 8, 9));
}

TEST(GridFile, LoadGridReadsFromDiskAndNamesMissingFiles) {
    TScratchFolder folder;
    const std::string path = folder.File("g.gri");
    WriteFile(path, EncodeGridFile({2, 2, 1, 1, 3, 0.1f}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    const TGridData grid = LoadGrid(path, false, false);
    EXPECT_EQ(grid.DimX, 2);
    EXPECT_EQ(grid.TimestepDelta, 0.1f);
    // Index 3 is column 1 of row 1: 1 + 1 * 2.
    EXPECT_EQ((*grid.Points)[3], Vector3(1, 1, 0));
    const TGridData copy = grid;
    // Compares the pointers, not the points: a copied grid shares the point array instead of
    // duplicating it.
    EXPECT_EQ(copy.Points, grid.Points);

    try {
        LoadGrid(folder.File("missing.gri"), false, false);
        FAIL();
    } catch (const EQuorvelError& error) {
        EXPECT_NE(std::string(error.what()).find("missing.gri"), std::string::npos);
    }
    // A header that promises more points than the file holds fails before
    // anything is allocated for them.
    WriteFile(folder.File("huge.gri"), EncodeGridHeader({40000, 4000, 1, 0, 1, 1.0f}) + std::string(24, '\0'));
    try {
        LoadGrid(folder.File("huge.gri"), false, false);
        FAIL();
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Grid file " + folder.File("huge.gri") +
                      " is too short: its header announces 1920000000 bytes of grid points, but only "
                      "24 bytes follow the header");
    }
    WriteFile(folder.File("small.gri"), "SN4DB 1");
    EXPECT_THROW(LoadGrid(folder.File("small.gri"), false, false), EQuorvelError);
    EXPECT_THROW(LoadGrid(folder.Path().string(), false, false), EQuorvelError);
}

TEST(GridFile, SwapFloatBytes) {
    float stored;
    std::memcpy(&stored, "\x3F\x80\x00\x00", 4);
    // Expects a little-endian machine, where the bytes 3F 80 00 00 have to be turned round to give
    // 1.0.
    EXPECT_EQ(SwapFloatBytes(stored), 1.0f);
    EXPECT_EQ(SwapFloatBytes(SwapFloatBytes(0.1f)), 0.1f);
}

// Messages whose wording is ours name the grid file they come from; the
// fixed texts ("No correct header found!", "File too small") stay as they are.
struct TNamedHeaderRow {
    const char* Name;
    const char* Header;
    const char* Before;  // the message up to the file's name
    const char* After;   // and after it
};

class GridFileHeaderNameTest : public ::testing::TestWithParam<TNamedHeaderRow> {};

TEST_P(GridFileHeaderNameTest, MessageNamesTheFile) {
    TScratchFolder folder;
    const std::string path = folder.File("named.gri");
    // Writes a header and no points at all, so the header's error must be raised before the
    // missing points are noticed.
    WriteFile(path, Header(GetParam().Header));
    try {
        LoadGrid(path, false, false);
        FAIL() << "loaded";
    } catch (const EQuorvelError& error) {
        // A null After marks a fixed text that never names the file. An empty After is different:
        // the message then ends with the path.
        const std::string expected = GetParam().After == nullptr
                                         ? std::string(GetParam().Before)
                                         : GetParam().Before + path + GetParam().After;
        EXPECT_EQ(std::string(error.what()), expected);
    }
}

// The first two headers also stand in the HeaderErrors table, where the messages carry no file
// name. Both wordings have to be kept in step.
INSTANTIATE_TEST_SUITE_P(
    Rows, GridFileHeaderNameTest,
    ::testing::Values(
        TNamedHeaderRow{"PointInInteger", "SN4DB 12.5 3 1 2 10 0.5",
                        "'12.5' is not a valid integer value in the header of grid file ", ""},
        TNamedHeaderRow{"TooLarge", "SN4DB 100000 100000 1 0 1 1",
                        "Grid dimensions 100000 : 100000 : 1 with 0 additional fields in the "
                        "header of grid file ",
                        " are too large: the point block or a timestep file would exceed "
                        "2147483647 bytes"},
        TNamedHeaderRow{"NoSignature", "sn4db 4 3 1 2 10 0.5", "No correct header found!", nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

// Only regular files are read. A named pipe is refused at once instead of
// waiting for a writer, and a device is named as what it is, not by a
// leftover error code.
struct TNonRegularRow {
    const char* Name;
    // Called inside the test, because the path depends on a scratch folder that exists only while
    // the test runs.
    std::function<std::string(const TScratchFolder&)> MakePath;
    const char* Kind;
    bool Grid;  // LoadGrid, else LoadDataSet
};

class NonRegularFileTest : public ::testing::TestWithParam<TNonRegularRow> {};

// There is no time limit here: opening a pipe for reading normally waits for a writer, so a
// regression would show as a hanging test, not as a failed one.
TEST_P(NonRegularFileTest, IsRefusedWithoutBlocking) {
    TScratchFolder folder;
    const std::string path = GetParam().MakePath(folder);
    try {
        if (GetParam().Grid)
            LoadGrid(path, false, false);
        else
            LoadDataSet(path, {1, 1, 1, 0, 1, 1.0f}, false, false);
        FAIL() << "read " << path;
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + path + "\". It is " +
                                                 GetParam().Kind + ", not a regular file");
    }
}

std::string NamedPipe(const TScratchFolder& folder) {
    const std::string path = folder.File("pipe.gri");
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // a string. Nothing ever opens the pipe for writing.
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

// Ignores the folder but takes it, to match the type of MakePath.
std::string NullDevice(const TScratchFolder&) { return "/dev/null"; }
std::string Folder(const TScratchFolder& folder) { return folder.Path().string(); }

// Each kind includes its article, since the test inserts it straight after "It is ".
INSTANTIATE_TEST_SUITE_P(
    Rows, NonRegularFileTest,
    ::testing::Values(TNonRegularRow{"GridNamedPipe", NamedPipe, "a named pipe", true},
                      TNonRegularRow{"GridNullDevice", NullDevice, "a character device", true},
                      TNonRegularRow{"GridFolder", Folder, "a folder", true},
                      TNonRegularRow{"TimestepNamedPipe", NamedPipe, "a named pipe", false},
                      TNonRegularRow{"TimestepNullDevice", NullDevice, "a character device", false}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
