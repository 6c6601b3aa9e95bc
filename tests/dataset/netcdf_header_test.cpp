// Classic NetCDF files whose header or data the file does not hold: damaged
// counts and lengths are refused before the library reads them, and data the
// file never received are told from data it holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dataset/netcdf.h"
#include "dataset/netcdf_header.h"
#include "geometry/error.h"
#include "tests/dataset/netcdf_files.h"
#include "tests/dataset/test_files.h"

namespace {

std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes value big-endian into width bytes at offset.
void Patch(std::vector<char>& bytes, std::size_t offset, int width, uint64_t value) {
    for (int k = width - 1; k >= 0; --k, value >>= 8) bytes[offset + static_cast<std::size_t>(k)] = static_cast<char>(value & 0xFF);
}

std::string OpenMessage(const std::string& path) {
    try {
        TNetCDFSource::Open(path);
    } catch (const EQuorvelError& error) {
        return error.what();
    }
    return "opened";
}

// --- damaged headers ---------------------------------------------------------

struct TDamageRow {
    const char* Name;
    std::size_t Offset;  // in the header of cdf5_flow (see its CDL)
    uint64_t Value;      // written there as 8 big-endian bytes
    const char* Cause;
};

void PrintTo(const TDamageRow& row, std::ostream* out) { *out << row.Name; }

class DamagedHeaderTest : public ::testing::TestWithParam<TDamageRow> {};

TEST_P(DamagedHeaderTest, IsRefusedWithItsCause) {
    const TDamageRow& row = GetParam();
    TScratchFolder folder;
    const std::string path = folder.File("damaged.nc");
    std::vector<char> bytes = ReadBytes(NetCDFTestFile("cdf5_flow"));
    Patch(bytes, row.Offset, 8, row.Value);
    WriteBytes(path, bytes);
    const std::string expected = "NetCDF file " + path + ": the header is damaged: " + row.Cause;
    EXPECT_EQ(OpenMessage(path).substr(0, expected.size()), expected);
    EXPECT_THROW(InspectNetCDF(path), EQuorvelError);
}

constexpr std::size_t kDimensionCount = 16;
constexpr std::size_t kFirstNameLength = 24;

INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedHeaderTest,
    ::testing::Values(
        TDamageRow{"NameLengthReadAsNegative", kFirstNameLength, 0xFFFFFFFFFFFFFFF0u,
                   "a name's length reads as negative"},
        TDamageRow{"NameLongerThanTheLibraryAllows", kFirstNameLength, 300,
                   "a name of 300 characters (1 to 256 are allowed)"},
        TDamageRow{"MoreDimensionsThanBytes", kDimensionCount, uint64_t{1} << 40,
                   "1099511627776 dimensions cannot fit in the "},  // ... bytes of the file
        TDamageRow{"DimensionCountReadAsNegative", kDimensionCount, 0x8000000000000000u,
                   "dimensions reads as negative"}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- data the file never received -------------------------------------------

constexpr std::size_t kRecordCountOffset = 4;  // 4 bytes in a classic file

TEST(ClassicData, RecordsDeclaredButNeverWrittenAreNotTimesteps) {
    TScratchFolder folder;
    const std::string path = folder.File("records.nc");
    std::vector<char> bytes = ReadBytes(NetCDFTestFile("records"));
    Patch(bytes, kRecordCountOffset, 4, 2000000000u);
    WriteBytes(path, bytes);
    const auto source = TNetCDFSource::Open(path);
    EXPECT_EQ(source->TimestepCount(), 3u);
    EXPECT_EQ(source->Grid().Timesteps, 3);
    EXPECT_FLOAT_EQ(DataValue(source->Grid(), source->LoadTimestep(2), 2, 1, 0), 22.0f);
}

TEST(ClassicData, ATruncatedLastRecordIsNoTimestep) {
    TScratchFolder folder;
    const std::string path = folder.File("records.nc");
    std::vector<char> bytes = ReadBytes(NetCDFTestFile("records"));
    bytes.resize(bytes.size() - 30);  // all of v and part of u in the last record
    WriteBytes(path, bytes);
    const auto source = TNetCDFSource::Open(path);
    EXPECT_EQ(source->TimestepCount(), 2u);
    EXPECT_FLOAT_EQ(DataValue(source->Grid(), source->LoadTimestep(1), 2, 0, 0), 12.0f);
}

TEST(ClassicData, AVelocityCutOffIsNoData) {
    TScratchFolder folder;
    const std::string path = folder.File("fixed.nc");
    std::vector<char> bytes = ReadBytes(NetCDFTestFile("fixed"));
    const std::size_t size = bytes.size() - 24;  // v's six floats
    bytes.resize(size);
    WriteBytes(path, bytes);
    EXPECT_EQ(OpenMessage(path), "NetCDF file " + path + ": variable \"v\" holds no data: the file ends at " +
                                     std::to_string(size) + " bytes, before its values were written");
}

TEST(ClassicData, LayoutPlacesEveryVariable) {
    const std::string path = NetCDFTestFile("records");
    const auto layout = ReadClassicLayout(path);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->FileSize, std::filesystem::file_size(path));
    EXPECT_EQ(layout->Records, 3u);
    EXPECT_EQ(layout->RecordSize, 56u);
    EXPECT_EQ(layout->WrittenRecords(), 3u);
    EXPECT_EQ(layout->Variables.at("u").Size, 24u);
    EXPECT_TRUE(layout->Variables.at("u").Record);
    EXPECT_FALSE(layout->Variables.at("x").Record);
    EXPECT_EQ(layout->Variables.at("v").Begin + 2 * 56 + 24, layout->FileSize);
    EXPECT_FALSE(ReadClassicLayout(NetCDFTestFile("packed")));
}

// --- what the fuzzer found ------------------------------------------------------

// Each of these made the library copy past its buffers, allocate gigabytes,
// end the program or loop for ever; each is now refused with a message.
// Those named "-hang-" are refused only once the probe gives up on them
// (kProbeSeconds each), so make fuzz replays them and the suite does not.
TEST(NetCDFFuzzRegressions, EveryFindingIsRefused) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUORVEL_FUZZ_REGRESSIONS_DIR)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("netcdf-") || name.find("-hang-") != std::string::npos) continue;
        ++files;
        EXPECT_THROW(TNetCDFSource::Open(entry.path().string()), EQuorvelError) << entry.path();
    }
    EXPECT_GT(files, 0);
}

}  // namespace
