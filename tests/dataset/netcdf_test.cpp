// NetCDF files as a data source: grid, velocity, fields and time read from
// the small CDL sets in tests/dataset/netcdf, the failures of unusable
// files, and conversion into our own grid and timestep files.

#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dataset/gridwriter.h"
#include "dataset/netcdf.h"
#include "geometry/error.h"
#include "tests/dataset/netcdf_files.h"
#include "tests/dataset/netcdf_writer.h"
#include "tests/dataset/test_files.h"

namespace {

// Reads one float of the record at grid point (i, j). Components 0 and 1 are the horizontal
// velocity, 2 is the third velocity component, and the additional fields follow from 3 in the
// order of FieldNames(). The dimensions come from the source's own grid, so data must be a
// timestep loaded from that same source.
float ValueAt(const TDataSource& source, const TDataSet& data, int32_t i, int32_t j, int32_t c) {
    return DataValue(source.Grid(), data, i, j, c);
}

// --- values at known points -------------------------------------------------

struct TValueRow {
    const char* Name;
    const char* File;
    // Empty options leave the choice of velocity and fields to the source. A row names them only
    // where that choice is what it tests.
    TNetCDFOptions Options;
    std::size_t Timestep;
    int32_t I, J, Component;
    float Expected;  // NaN: no data at that point
};

void PrintTo(const TValueRow& row, std::ostream* out) { *out << row.Name; }

class NetCDFValueTest : public ::testing::TestWithParam<TValueRow> {};

// Opens the row's file, loads a single timestep and looks at a single float. A wrong axis order,
// level, unpacking or staggering therefore shows up as a wrong number in a row whose name tells
// which.
TEST_P(NetCDFValueTest, ReadsTheValueTheCdlGives) {
    const TValueRow& row = GetParam();
    const auto source = TNetCDFSource::Open(NetCDFTestFile(row.File), row.Options);
    const TDataSet data = source->LoadTimestep(row.Timestep);
    const float value = ValueAt(*source, data, row.I, row.J, row.Component);
    // NaN is unequal to everything, itself included, so an expected gap needs its own check and
    // cannot go through the float comparison.
    if (std::isnan(row.Expected))
        EXPECT_TRUE(std::isnan(value)) << value;
    else
        EXPECT_FLOAT_EQ(value, row.Expected);
}

// Expected value of the rows whose point must come out without data; it sends the test into its
// isnan branch.
constexpr float kNoData = std::numeric_limits<float>::quiet_NaN();

// The rectilinear u values follow 100 * timestep + 10 * file row + column: timestep 1, i = 1, j =
// 0 lies in file row 2 and gives 121. Choosing only "depth" moves that field from component 4 to
// 3. Staggered values are means: the wrf u of 12.5 at i = 2, j = 1 lies between 12 and 13, and the
// roms v of 107 between 102 and 112. In the packed file both ends of the valid range still count
// as data, and a missing value leaves its neighbours readable.
INSTANTIATE_TEST_SUITE_P(
    Rows, NetCDFValueTest,
    ::testing::Values(
        // Latitude runs north to south in the file: grid row 0 is file row 2.
        TValueRow{"RectilinearFirstPoint", "rectilinear", {}, 0, 0, 0, 0, 20},
        TValueRow{"RectilinearU", "rectilinear", {}, 1, 1, 0, 0, 121},
        TValueRow{"RectilinearV", "rectilinear", {}, 1, 1, 0, 1, -121},
        TValueRow{"RectilinearNoW", "rectilinear", {}, 1, 1, 0, 2, 0},
        TValueRow{"RectilinearTemp", "rectilinear", {}, 2, 3, 2, 3, 1203},
        TValueRow{"RectilinearStaticDepth", "rectilinear", {}, 2, 3, 1, 4, 13},
        TValueRow{"RectilinearChosenField", "rectilinear", WithFields({"depth"}), 0, 2, 2, 3, 2},
        TValueRow{"CurvilinearU", "curvilinear", {}, 1, 2, 1, 0, 112},
        TValueRow{"CurvilinearV", "curvilinear", {}, 1, 2, 1, 1, 2},
        TValueRow{"CurvilinearField", "curvilinear", {}, 0, 0, 2, 3, 7},
        TValueRow{"PackedUnpacked", "packed", {}, 0, 0, 0, 0, 2},
        TValueRow{"PackedFill", "packed", {}, 0, 1, 0, 0, kNoData},
        TValueRow{"PackedNegative", "packed", {}, 0, 0, 1, 0, 0},
        TValueRow{"PackedLarge", "packed", {}, 0, 2, 1, 0, 321},
        TValueRow{"MissingValue", "packed", {}, 0, 2, 0, 1, kNoData},
        TValueRow{"BesideMissing", "packed", {}, 0, 0, 1, 1, 4},
        TValueRow{"ValidRangeLow", "packed", {}, 0, 0, 0, 3, 20},
        TValueRow{"ValidRangeMiddle", "packed", {}, 0, 1, 0, 3, 21.5},
        TValueRow{"ValidRangeHigh", "packed", {}, 0, 2, 0, 3, 23},
        TValueRow{"AboveValidRange", "packed", {}, 0, 0, 1, 3, kNoData},
        TValueRow{"BelowValidRange", "packed", {}, 0, 1, 1, 3, kNoData},
        TValueRow{"NeverWritten", "packed", {}, 0, 1, 1, 4, kNoData},
        TValueRow{"Written", "packed", {}, 0, 2, 1, 4, 6},
        // U is the mean of the two staggered points around the mass point.
        TValueRow{"WrfStaggeredU", "wrf", {}, 0, 2, 1, 0, 12.5},
        TValueRow{"WrfStaggeredV", "wrf", {}, 0, 2, 1, 1, -17},
        TValueRow{"WrfLastU", "wrf", {}, 0, 3, 2, 0, 23.5},
        TValueRow{"WrfLevelOne", "wrf", AtLevel(1), 1, 2, 1, 0, 1112.5},
        TValueRow{"WrfFieldAtLevelOne", "wrf", AtLevel(1), 1, 0, 2, 3, 285},
        TValueRow{"WrfSurfaceWind", "wrf", Velocity("U10", "V10"), 1, 1, 1, 1, 4},
        // One point fewer: the ends keep their single neighbour.
        TValueRow{"RomsFirstU", "roms", {}, 0, 0, 1, 0, 10},
        TValueRow{"RomsInnerU", "roms", {}, 0, 1, 1, 0, 10.5},
        TValueRow{"RomsLastU", "roms", {}, 0, 3, 2, 0, 22},
        TValueRow{"RomsFirstV", "roms", {}, 0, 2, 0, 1, 102},
        TValueRow{"RomsInnerV", "roms", {}, 0, 2, 1, 1, 107},
        TValueRow{"RomsLastV", "roms", {}, 0, 2, 2, 1, 112},
        TValueRow{"RomsMassField", "roms", {}, 0, 3, 2, 3, 12},
        TValueRow{"AcrossTheDateLine", "dateline", {}, 0, 3, 0, 0, 4}),
    [](const auto& info) { return std::string(info.param.Name); });

// The fields' labels: long_name, else the variable's name, and units.
TEST(NetCDFLabels, NameFieldsByLongNameAndKeepTheirUnits) {
    const auto source = TNetCDFSource::Open(NetCDFTestFile("rectilinear"));
    EXPECT_EQ(source->Labels(), (TFieldLabels{{{"temperature", "degC"}, {"depth", ""}}, "m s-1", true}));
}

// --- grid, fields and time ---------------------------------------------------

// The grid, the fields and the time of each good file.
struct TLayoutRow {
    const char* Name;
    const char* File;
    int32_t DimX, DimY;
    int32_t I, J;       // a grid point
    float X, Y;         // and its position
    std::vector<std::string> Fields;
    std::size_t Timesteps;
    // Step between timesteps, 0 where the file has just one.
    float Delta;
    // Label of the last timestep, which shows that times are read to the end and not only at the
    // start.
    std::string LastLabel;
};

void PrintTo(const TLayoutRow& row, std::ostream* out) { *out << row.Name; }

class NetCDFLayoutTest : public ::testing::TestWithParam<TLayoutRow> {};

TEST_P(NetCDFLayoutTest, ReadsGridFieldsAndTime) {
    const TLayoutRow& row = GetParam();
    const auto source = TNetCDFSource::Open(NetCDFTestFile(row.File));
    const TGridData& grid = source->Grid();
    EXPECT_EQ(grid.DimX, row.DimX);
    EXPECT_EQ(grid.DimY, row.DimY);
    EXPECT_EQ(grid.DimZ, 1);
    // Exact comparison works because the positions in the table, such as 11.5 and 51.5, are
    // represented exactly as floats.
    EXPECT_EQ(GridPoint(grid, row.I, row.J).x, row.X);
    EXPECT_EQ(GridPoint(grid, row.I, row.J).y, row.Y);
    EXPECT_EQ(source->FieldNames(), row.Fields);
    // The header's count and the list of names are separate, yet the count sets the record length,
    // so the two have to agree.
    EXPECT_EQ(grid.AdditionalFields, static_cast<int32_t>(row.Fields.size()));
    EXPECT_EQ(source->TimestepCount(), row.Timesteps);
    EXPECT_EQ(grid.Timesteps, static_cast<int32_t>(row.Timesteps));
    EXPECT_EQ(grid.TimestepDelta, row.Delta);
    // Timesteps is unsigned, so a row with 0 would wrap around here; each row has at least one.
    EXPECT_EQ(source->TimestepLabel(row.Timesteps - 1), row.LastLabel);
    // The count itself is the first index past the end and must raise an error instead of reading
    // on.
    EXPECT_THROW(source->LoadTimestep(row.Timesteps), EQuorvelError);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NetCDFLayoutTest,
    ::testing::Values(
        // Latitude stored north to south comes out ascending.
        TLayoutRow{"Rectilinear", "rectilinear", 4, 3, 0, 0, 10, 50, {"temp", "depth"}, 3, 6,
                   "2020-01-01T12:00:00"},
        TLayoutRow{"RectilinearCorner", "rectilinear", 4, 3, 3, 2, 11.5, 52, {"temp", "depth"}, 3, 6,
                   "2020-01-01T12:00:00"},
        TLayoutRow{"Curvilinear", "curvilinear", 4, 3, 2, 1, 12.5, 51.5, {"p"}, 2, 30,
                   "2000-01-01T00:00:30"},
        TLayoutRow{"Wrf", "wrf", 4, 3, 0, 2, -80, 32, {"T", "U10", "V10"}, 2, 60, "2020-01-01T01:00:00"},
        TLayoutRow{"Roms", "roms", 4, 3, 3, 2, -67, 42, {"temp"}, 1, 0,
                   "2001-01-01T00:00:00"},
        TLayoutRow{"DateLine", "dateline", 4, 2, 3, 1, 185, -9, {}, 1, 0, "Timestep 0"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The date of a timestep in each calendar, from the time variable's units
// or from date texts.
struct TDateRow {
    const char* Name;
    const char* File;
    std::size_t Timestep;
    std::string Label;
};

void PrintTo(const TDateRow& row, std::ostream* out) { *out << row.Name; }

class NetCDFDateTest : public ::testing::TestWithParam<TDateRow> {};

TEST_P(NetCDFDateTest, NamesTheTimestepByItsDate) {
    const TDateRow& row = GetParam();
    const auto source = TNetCDFSource::Open(NetCDFTestFile(row.File));
    EXPECT_EQ(source->TimestepLabel(row.Timestep), row.Label);
    ASSERT_TRUE(source->TimestepDate(row.Timestep));
    EXPECT_EQ(FormatDate(*source->TimestepDate(row.Timestep)), row.Label);
}

INSTANTIATE_TEST_SUITE_P(
    Calendars, NetCDFDateTest,
    ::testing::Values(TDateRow{"Gregorian", "series_day1", 1, "2020-01-01T12:00:00"},
                      TDateRow{"FractionalDays", "series_day3", 1, "2020-01-03T12:00:00"},
                      TDateRow{"NoLeap", "noleap", 0, "2001-03-01T00:00:00"},
                      TDateRow{"ProlepticBeforeTheSwitch", "proleptic", 0, "1582-10-04T00:00:00"},
                      TDateRow{"ProlepticNoSkippedDays", "proleptic", 1, "1582-10-05T00:00:00"},
                      TDateRow{"DateTexts", "wrf", 0, "2020-01-01T00:00:00"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(NetCDFSource, ATimeWithoutADateKeepsItsValue) {
    const auto source = TNetCDFSource::Open(NetCDFTestFile("fartime"));
    EXPECT_EQ(source->TimestepLabel(0), "2000-01-02T00:00:00");
    EXPECT_FALSE(source->TimestepDate(1));
    EXPECT_EQ(source->TimestepLabel(1), "1e+300 days since 2000-01-01");
}

// No options are passed, so the source has to pick the pair by itself, both where the variables
// have names of their own, as in "water_east", and where they are plainly called U and V.
TEST(NetCDFSource, VelocityFoundByStandardNameOrName) {
    EXPECT_EQ(TNetCDFSource::Open(NetCDFTestFile("rectilinear"))->UName(), "water_east");
    EXPECT_EQ(TNetCDFSource::Open(NetCDFTestFile("rectilinear"))->VName(), "water_north");
    EXPECT_EQ(TNetCDFSource::Open(NetCDFTestFile("wrf"))->UName(), "U");
}

TEST(NetCDFSource, AFileWithoutCoordinatesIsPlacedOnItsIndices) {
    const auto source = TNetCDFSource::Open(NetCDFTestFile("nogrid"));
    const TGridData& grid = source->Grid();
    EXPECT_EQ(GridPoint(grid, 2, 1).x, 2.0f);
    EXPECT_EQ(GridPoint(grid, 2, 1).y, 1.0f);
    EXPECT_FALSE(grid.Geographic);
    EXPECT_FLOAT_EQ(DataValue(grid, source->LoadTimestep(0), 2, 1, 0), 6.0f);
    EXPECT_EQ(source->Notes(),
              std::vector<std::string>{"No coordinates for \"u\": the grid indices serve as positions"});
}

TEST(NetCDFSource, TimestepTimesAreTheTimeCoordinate) {
    const auto source = TNetCDFSource::Open(NetCDFTestFile("rectilinear"));
    EXPECT_EQ(source->TimestepTime(0), 0.0);
    EXPECT_EQ(source->TimestepTime(1), 6.0);
    EXPECT_EQ(source->TimestepTime(2), 12.0);
    EXPECT_THROW(source->TimestepTime(3), EQuorvelError);
}

TEST(NetCDFSource, LongitudesContinueAcrossTheDateLine) {
    const auto source = TNetCDFSource::Open(NetCDFTestFile("dateline"));
    std::vector<float> longitudes;
    for (int32_t i = 0; i < 4; ++i) longitudes.push_back(GridPoint(source->Grid(), i, 1).x);
    // The last longitude is 185 and not -175. Neighbouring columns stay 5 degrees apart this way;
    // a jump back to -175 would leave a cell 355 degrees wide between columns 2 and 3.
    EXPECT_EQ(longitudes, (std::vector<float>{170, 175, 180, 185}));
    EXPECT_EQ(source->TimestepCount(), 1u);
    EXPECT_EQ(source->TimestepLabel(0), "Timestep 0");
}

TEST(NetCDFSource, StepsOfAlmostTwoTurnsContinueInOneStep) {
    const auto source = TNetCDFSource::Open(NetCDFTestFile("turns"));
    std::vector<float> longitudes;
    for (int32_t i = 0; i < 3; ++i) longitudes.push_back(GridPoint(source->Grid(), i, 0).x);
    EXPECT_EQ(longitudes, (std::vector<float>{0, -1, 1}));
}

TEST(NetCDFSource, TakesAtMostSixtyFourFieldsUnlessNamed) {
    const std::string path = NetCDFTestFile("manyfields");
    const std::vector<std::string> fields = TNetCDFSource::Open(path)->FieldNames();
    ASSERT_EQ(fields.size(), kMostDefaultFields);
    EXPECT_EQ(fields.front(), "f00");
    EXPECT_EQ(fields.back(), "f63");
    EXPECT_EQ(TNetCDFSource::Open(path, WithFields({"f65", "f64"}))->FieldNames(),
              (std::vector<std::string>{"f65", "f64"}));
}

TEST(NetCDFSource, InspectionOffersEveryVelocityPairAndTheLevels) {
    const TNetCDFContents contents = InspectNetCDF(NetCDFTestFile("wrf"));
    // The indexing below needs both pairs, so another count ends the test here.
    ASSERT_EQ(contents.Pairs.size(), 2u);
    EXPECT_EQ(contents.Pairs[0].U, "U");
    EXPECT_EQ(contents.Pairs[1].V, "V10");
    EXPECT_EQ(contents.LevelsOf("U"), 2);
    // A variable without a level dimension counts as having one level, not none, so level 0 is
    // valid for it too.
    EXPECT_EQ(contents.LevelsOf("U10"), 1);
    // Two pairs and two levels leave something for the user to decide, while the rectilinear file
    // can be opened without asking.
    EXPECT_TRUE(contents.NeedsChoice());
    EXPECT_FALSE(InspectNetCDF(NetCDFTestFile("rectilinear")).NeedsChoice());
}

TEST(NetCDFSource, RecognisesNetCDFFilesByTheirFirstBytes) {
    TScratchFolder folder;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is examined.
    std::ofstream(folder.File("text.nc")) << "netcdf, but only by name";
    EXPECT_TRUE(IsNetCDFFile(NetCDFTestFile("rectilinear")));
    EXPECT_TRUE(IsNetCDFFile(NetCDFTestFile("packed")));
    EXPECT_FALSE(IsNetCDFFile(folder.File("text.nc")));
    // A file that does not exist gives a plain false, not an error, so callers can ask before they
    // know whether the path is good.
    EXPECT_FALSE(IsNetCDFFile(folder.File("absent.nc")));
}

// --- unusable files ----------------------------------------------------------

struct TFailureRow {
    const char* Name;
    const char* File;
    TNetCDFOptions Options;
    // Fragments instead of whole messages, so the wording may change as long as the cause and the
    // variable in quotes are still named.
    std::vector<std::string> MessageParts;  // besides the file's path
};

void PrintTo(const TFailureRow& row, std::ostream* out) { *out << row.Name; }

class NetCDFFailureTest : public ::testing::TestWithParam<TFailureRow> {};

// The failure has to come from Open itself, before any timestep is loaded. The file's path is
// looked for in each message, whatever the row lists, since a user with several files open needs
// to know which one is meant.
TEST_P(NetCDFFailureTest, NamesTheFileAndTheCause) {
    const TFailureRow& row = GetParam();
    const std::string path = NetCDFTestFile(row.File);
    try {
        TNetCDFSource::Open(path, row.Options);
        // Reached only when Open did not throw; FAIL records the failure and leaves the test.
        FAIL() << "opened";
    } catch (const EQuorvelError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        for (const std::string& part : row.MessageParts)
            EXPECT_NE(message.find(part), std::string::npos) << message << " lacks " << part;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NetCDFFailureTest,
    ::testing::Values(
        TFailureRow{"MissingFile", "absent", {}, {"Cannot open NetCDF file"}},
        TFailureRow{"NoVelocity", "novelocity", {}, {"no velocity found"}},
        TFailureRow{"ShapesDiffer", "mismatch", {}, {"\"u\"", "\"v\"", "do not match"}},
        TFailureRow{"CoordinateWithFill", "badcoordinates", {}, {"\"lat\"", "missing"}},
        TFailureRow{"LevelBeyondTheLast", "wrf", AtLevel(2), {"level 2", "\"U\"", "2 levels"}},
        TFailureRow{"NegativeLevel", "wrf", AtLevel(-1), {"level -1"}},
        TFailureRow{"LevelOnFlatVelocity", "rectilinear", AtLevel(1), {"level 1", "\"water_east\""}},
        TFailureRow{"UnknownComponent", "wrf", Velocity("wind", "V"), {"no variable \"wind\""}},
        TFailureRow{"OneComponentOnly", "wrf", Velocity("U", ""), {"both components", "\"U\""}},
        TFailureRow{"TextAsVelocity", "wrf", Velocity("Times", "V"), {"\"Times\"", "numbers"}},
        TFailureRow{"FieldOffTheGrid", "wrf", WithFields({"T", "XTIME"}), {"\"XTIME\"", "not on the grid"}},
        TFailureRow{"UnknownField", "wrf", WithFields({"rain"}), {"no variable \"rain\""}},
        TFailureRow{"LongitudeBeyondAnyTurn", "farlongitude", {},
                    {"longitude 1e+05 of variable \"lon\" lies beyond 720 degrees east or west"}},
        TFailureRow{"OneLongitudeEverywhere", "flat", {},
                    {"coordinate variable \"lon\" holds the one value 5 at every point"}},
        TFailureRow{"VelocityOfOneDimension", "onedvelocity", {},
                    {"variable \"east\" carries the standard_name eastward_wind but has the dimensions (x = 4)"}},
        TFailureRow{"NoRecords", "notimes", {}, {"\"time\" of \"u\" has length 0: the file holds no timesteps"}},
        TFailureRow{"NoTimesNetCDF4", "nc4_notimes", {},
                    {"\"time\" of \"u\" has length 0: the file holds no timesteps"}},
        TFailureRow{"TimestepsNeverWritten", "nc4_manytimes", {},
                    {"\"time\" declares 2000000000 timesteps, more than the file of"}},
        TFailureRow{"PlaneNeverWritten", "nc4_bigplane", {},
                    {"variable \"u\" declares 36000000 bytes per timestep, more than the file of"}},
        TFailureRow{"UnknownCalendar", "badcalendar", {}, {"time variable \"time\"", "unknown calendar \"mars\""}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(NetCDFSource, RefusesAFileThatIsNotNetCDF) {
    TScratchFolder folder;
    const std::string path = folder.File("notes.nc");
    std::ofstream(path) << "just some text\n";
    try {
        TNetCDFSource::Open(path);
        FAIL() << "opened";
    } catch (const EQuorvelError& error) {
        // The whole text is compared here: a file that exists but holds something else must be
        // told apart from one that cannot be opened.
        EXPECT_EQ(std::string(error.what()), path + " is not a NetCDF file");
    }
}

// A copy of a NetCDF file in folder whose first stored 4242.5 has one byte
// flipped, which a checksummed chunk then refuses.
std::string DamagedCopy(const TScratchFolder& folder, const std::string& name) {
    const std::string path = folder.File("damaged.nc");
    std::filesystem::copy_file(name, path);
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const float marker = 4242.5f;
    char pattern[sizeof marker];
    std::memcpy(pattern, &marker, sizeof marker);
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    EXPECT_NE(at, bytes.end()) << "no 4242.5 in " << name;
    if (at != bytes.end()) *at = static_cast<char>(~*at);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(NetCDFSource, UnreadableSlabFailsThatTimestepOnly) {
    TScratchFolder folder;
    const std::string path = DamagedCopy(folder, NetCDFTestFile("unreadable"));  // every value of u at timestep 1

    const auto source = TNetCDFSource::Open(path);
    EXPECT_FLOAT_EQ(ValueAt(*source, source->LoadTimestep(0), 1, 1, 0), 4.0f);
    try {
        source->LoadTimestep(1);
        FAIL() << "read";
    } catch (const EQuorvelError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find("\"u\" at timestep 1"), std::string::npos) << message;
    }
}

// A plane large enough to be stored by workers while the library reads on,
// and by several of them, each a band of rows: latitudes run north to
// south, so every band takes its rows from the other end of the slab; u
// holds the default fill at two points.
constexpr std::size_t kWideRows = 400, kWideColumns = 512;

// Never 4242.5, the value DamagedCopy looks for.
double WideU(std::size_t t, std::size_t fileRow, std::size_t i) {
    return 1000.0 * static_cast<double>(fileRow) + static_cast<double>(i) + 0.25 * static_cast<double>(t);
}

bool WideFilled(std::size_t fileRow, std::size_t i) { return (fileRow == 10 && i == 3) || (fileRow == 390 && i == 500); }

TNcFileContents WideContents() {
    TNcFileContents contents;
    contents.Dims = {{"time", 2}, {"lat", kWideRows}, {"lon", kWideColumns}};
    std::vector<double> lats, lons, us, vs;
    for (std::size_t r = 0; r < kWideRows; ++r) lats.push_back(static_cast<double>(kWideRows - r));
    for (std::size_t i = 0; i < kWideColumns; ++i) lons.push_back(static_cast<double>(i));
    for (std::size_t t = 0; t < 2; ++t)
        for (std::size_t r = 0; r < kWideRows; ++r)
            for (std::size_t i = 0; i < kWideColumns; ++i) {
                us.push_back(WideFilled(r, i) ? NC_FILL_FLOAT : WideU(t, r, i));
                vs.push_back(-WideU(t, r, i));
            }
    contents.Add("lat", {"lat"}, lats);
    contents.Add("lon", {"lon"}, lons);
    contents.Add("u", {"time", "lat", "lon"}, us).Type = NC_FLOAT;
    contents.Add("v", {"time", "lat", "lon"}, vs);
    contents.Add("s", {"time", "lat", "lon"}, us).Type = NC_FLOAT;
    return contents;
}

std::string WriteWideFile(const TScratchFolder& folder, const TNcFileContents& contents) {
    const std::string path = folder.File("wide.nc");
    WriteNetCDF(path, contents);
    return path;
}

TEST(NetCDFSource, RowsStoredInBandsKeepTheirPlaces) {
    TScratchFolder folder;
    const auto source = TNetCDFSource::Open(WriteWideFile(folder, WideContents()));
    ASSERT_EQ(source->Grid().DimY, static_cast<int32_t>(kWideRows));
    for (std::size_t t : {1u, 0u}) {
        const TDataSet data = source->LoadTimestep(t);
        std::size_t wrong = 0;
        for (std::size_t j = 0; j < kWideRows; ++j)
            for (std::size_t i = 0; i < kWideColumns; ++i) {
                const std::size_t fileRow = kWideRows - 1 - j;
                const auto gi = static_cast<int32_t>(i), gj = static_cast<int32_t>(j);
                const float u = static_cast<float>(WideU(t, fileRow, i));
                const bool filled = WideFilled(fileRow, i);
                for (int32_t c : {0, 3}) {
                    const float value = ValueAt(*source, data, gi, gj, c);
                    if (filled ? !std::isnan(value) : value != u) ++wrong;
                }
                if (ValueAt(*source, data, gi, gj, 1) != -u || ValueAt(*source, data, gi, gj, 2) != 0.0f) ++wrong;
            }
        EXPECT_EQ(wrong, 0u) << "timestep " << t;
    }
}

// A field that cannot be stored fails its timestep with its own message,
// even though the library goes on to read the next field while the first
// is stored, and that one cannot be read: its checksummed chunk of
// timestep 1 (every value 4242.5) is damaged.
TEST(NetCDFSource, AFieldBeyondFloatRangeFailsBeforeTheUnreadableFieldAfterIt) {
    TScratchFolder folder;
    TNcFileContents contents = WideContents();
    std::vector<double> big(2 * kWideRows * kWideColumns, 1.0), broken(big.size(), 7.0);
    big[big.size() - 1] = 1e300;
    std::fill(broken.begin() + static_cast<std::ptrdiff_t>(kWideRows * kWideColumns), broken.end(), 4242.5);
    contents.Add("big", {"time", "lat", "lon"}, big);
    TNcVariableSpec& brokenVar = contents.Add("broken", {"time", "lat", "lon"}, broken);
    brokenVar.Type = NC_FLOAT;
    brokenVar.Checksummed = true;
    const std::string path = DamagedCopy(folder, WriteWideFile(folder, contents));
    const auto source = TNetCDFSource::Open(path, WithFields({"big", "broken"}));
    EXPECT_EQ(ValueAt(*source, source->LoadTimestep(0), 1, 1, 4), 7.0f);
    try {
        source->LoadTimestep(1);
        FAIL() << "read";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "NetCDF file " + path + ": variable \"big\" holds 1e+300, beyond the range of a 32-bit float");
    }
    EXPECT_EQ(ValueAt(*source, source->LoadTimestep(0), 0, 0, 3), 1.0f);
}

// A load stopped while workers store its values raises the stop itself,
// and the source reads the next timestep as ever.
TEST(NetCDFSource, AStoppedLoadRaisesTheStopAndLeavesTheSourceReadable) {
    TScratchFolder folder;
    const auto source = TNetCDFSource::Open(WriteWideFile(folder, WideContents()));
    std::atomic<bool> stop{true};
    WatchLoadStop(&stop);
    EXPECT_THROW(source->LoadTimestep(1), ELoadStopped);
    WatchLoadStop(nullptr);
    EXPECT_EQ(ValueAt(*source, source->LoadTimestep(1), 5, 0, 1), -static_cast<float>(WideU(1, kWideRows - 1, 5)));
}

// --- conversion into our own files ------------------------------------------

class NetCDFConvertTest : public ::testing::TestWithParam<const char*> {};

// Writes a NetCDF source out as a grid file with timestep files, loads these with the ordinary
// loaders and compares them with what the source itself delivers. Header numbers, point positions
// and values must all come back unchanged.
TEST_P(NetCDFConvertTest, ConvertedFilesLoadAsTheSameArrays) {
    TScratchFolder folder;
    const auto source = TNetCDFSource::Open(NetCDFTestFile(GetParam()));
    const std::string gridFile = folder.File("out.gri");
    const std::vector<std::string> written = ConvertDataSource(*source, gridFile);
    ASSERT_EQ(written.size(), source->TimestepCount());
    // Timestep files take the grid file's name without its ending, plus an index of four digits
    // that starts at 0.
    EXPECT_EQ(written.front(), folder.File("out0000.dat"));

    const TGridData grid = LoadGrid(gridFile, false, false);
    const TGridData& expected = source->Grid();
    EXPECT_EQ(grid.DimX, expected.DimX);
    EXPECT_EQ(grid.DimY, expected.DimY);
    EXPECT_EQ(grid.AdditionalFields, expected.AdditionalFields);
    EXPECT_EQ(grid.Timesteps, expected.Timesteps);
    // The delta passes through the decimal text of the grid header and still has to come back as
    // the same float.
    EXPECT_EQ(grid.TimestepDelta, expected.TimestepDelta);
    // Equal counts are needed before the memcmp below, which would otherwise read past the shorter
    // array.
    ASSERT_EQ(grid.PointCount(), expected.PointCount());
    EXPECT_EQ(std::memcmp(grid.PointData(), expected.PointData(), grid.PointCount() * sizeof(TVector3)), 0);
    for (std::size_t t = 0; t < written.size(); ++t) {
        // Loaded with the grid read back from disk, not the source's own, so header and timestep
        // file are also checked against each other: a record length that disagrees would make the
        // file size wrong.
        const TDataSet loaded = LoadDataSet(written[t], grid, false, false);
        const TDataSet original = source->LoadTimestep(t);
        ASSERT_EQ(loaded.Length(), original.Length());
        // Bytes, so that the points without data (NaN) count too.
        EXPECT_EQ(std::memcmp(loaded.Values(), original.Values(), loaded.Length() * sizeof(float)), 0)
            << "timestep " << t;
    }
}

// The packed set matters most here, since its gaps have to survive as NaN; wrf and roms cover
// velocities averaged from staggered points.
INSTANTIATE_TEST_SUITE_P(Files, NetCDFConvertTest,
                         ::testing::Values("rectilinear", "curvilinear", "packed", "wrf", "roms"));

}  // namespace

namespace {

// Chunks that span timesteps are read once per timestep asked for, each
// timestep from its own part of them, whatever order the timesteps come in.
TEST(NetCDFSource, ChunksAcrossTimestepsGiveEveryTimestepItsOwnValues) {
    const auto source = TNetCDFSource::Open(NetCDFTestFile("chunked"));
    ASSERT_EQ(source->TimestepCount(), 3u);
    for (std::size_t t : {2u, 0u, 1u, 2u}) {
        const TDataSet data = source->LoadTimestep(t);
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t i = 0; i < 4; ++i) {
                const float u = static_cast<float>(100 * t + 10 * j + i);
                SCOPED_TRACE("timestep " + std::to_string(t) + " at " + std::to_string(i) + ", " + std::to_string(j));
                if (t == 1 && j == 1 && i == 2) {
                    EXPECT_TRUE(std::isnan(ValueAt(*source, data, i, j, 0)));
                } else {
                    EXPECT_EQ(ValueAt(*source, data, i, j, 0), u);
                }
                EXPECT_EQ(ValueAt(*source, data, i, j, 1), -u);
                EXPECT_EQ(ValueAt(*source, data, i, j, 3), 1000.0f + u);
            }
    }
}

// A data set still held while the next timestep loads keeps its values;
// once dropped, its memory may serve a later timestep, every value of which
// is its own.
TEST(NetCDFSource, ADataSetHeldWhileTheNextLoadsKeepsItsValues) {
    const auto source = TNetCDFSource::Open(NetCDFTestFile("chunked"));
    std::optional<TDataSet> first = source->LoadTimestep(0);
    const TDataSet second = source->LoadTimestep(1);
    EXPECT_FALSE(first->SameArray(second));
    EXPECT_EQ(ValueAt(*source, *first, 3, 2, 0), 23.0f);
    EXPECT_TRUE(std::isnan(ValueAt(*source, second, 2, 1, 0)));
    first.reset();
    const TDataSet third = source->LoadTimestep(2);
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 4; ++i) {
            const float u = static_cast<float>(200 + 10 * j + i);
            EXPECT_EQ(ValueAt(*source, third, i, j, 0), u);
            EXPECT_EQ(ValueAt(*source, third, i, j, 1), -u);
            EXPECT_EQ(ValueAt(*source, third, i, j, 2), 0.0f);
            EXPECT_EQ(ValueAt(*source, third, i, j, 3), 1000.0f + u);
        }
}

}  // namespace

namespace {

constexpr std::size_t kTallRows = 150, kTallColumns = 3, kTallTimesteps = 2;
constexpr float kTallFill = -999.0f;

float TallU(std::size_t t, std::size_t fileRow, std::size_t i) {
    return static_cast<float>(1000 * t + 10 * fileRow + i);
}

// A netCDF-4 file of kTallRows rows with latitudes from north to south
// (grid row 0 is the last file row), chunks of 40 rows spanning both
// timesteps, one fill value in u and v = -u stored as double.
std::string WriteTallFile(const TScratchFolder& folder) {
    const std::string file = folder.File("tall.nc");
    int id = 0, time = 0, lat = 0, lon = 0, latVar = 0, lonVar = 0, u = 0, v = 0;
    EXPECT_EQ(nc_create(file.c_str(), NC_CLOBBER | NC_NETCDF4, &id), NC_NOERR);
    nc_def_dim(id, "time", kTallTimesteps, &time);
    nc_def_dim(id, "lat", kTallRows, &lat);
    nc_def_dim(id, "lon", kTallColumns, &lon);
    nc_def_var(id, "lat", NC_FLOAT, 1, &lat, &latVar);
    nc_def_var(id, "lon", NC_FLOAT, 1, &lon, &lonVar);
    const int dims[] = {time, lat, lon};
    const std::size_t chunks[] = {2, 40, kTallColumns};
    nc_def_var(id, "u", NC_FLOAT, 3, dims, &u);
    nc_def_var(id, "v", NC_DOUBLE, 3, dims, &v);
    for (int var : {u, v}) {
        nc_def_var_chunking(id, var, NC_CHUNKED, chunks);
        nc_def_var_deflate(id, var, 0, 1, 1);
    }
    nc_put_att_float(id, u, "_FillValue", NC_FLOAT, 1, &kTallFill);
    nc_enddef(id);
    std::vector<float> lats(kTallRows), lons{0, 1, 2};
    for (std::size_t r = 0; r < kTallRows; ++r) lats[r] = static_cast<float>(kTallRows - r);
    nc_put_var_float(id, latVar, lats.data());
    nc_put_var_float(id, lonVar, lons.data());
    std::vector<float> us;
    std::vector<double> vs;
    for (std::size_t t = 0; t < kTallTimesteps; ++t)
        for (std::size_t r = 0; r < kTallRows; ++r)
            for (std::size_t i = 0; i < kTallColumns; ++i) {
                us.push_back(t == 1 && r == 70 && i == 1 ? kTallFill : TallU(t, r, i));
                vs.push_back(-TallU(t, r, i));
            }
    nc_put_var_float(id, u, us.data());
    nc_put_var_double(id, v, vs.data());
    EXPECT_EQ(nc_close(id), NC_NOERR);
    return file;
}

TEST(NetCDFSource, ChunkedRowsKeepTheirPlacesInEveryTimestep) {
    const TScratchFolder folder;
    const auto source = TNetCDFSource::Open(WriteTallFile(folder));
    ASSERT_EQ(source->Grid().DimY, static_cast<int32_t>(kTallRows));
    for (std::size_t t : {1u, 0u}) {
        const TDataSet data = source->LoadTimestep(t);
        for (std::size_t j = 0; j < kTallRows; ++j)
            for (std::size_t i = 0; i < kTallColumns; ++i) {
                const std::size_t fileRow = kTallRows - 1 - j;
                const auto gi = static_cast<int32_t>(i), gj = static_cast<int32_t>(j);
                const float u = ValueAt(*source, data, gi, gj, 0);
                if (t == 1 && fileRow == 70 && i == 1)
                    EXPECT_TRUE(std::isnan(u)) << u;
                else
                    ASSERT_EQ(u, TallU(t, fileRow, i)) << "timestep " << t << " at " << i << ", " << j;
                ASSERT_EQ(ValueAt(*source, data, gi, gj, 1), -TallU(t, fileRow, i));
                ASSERT_EQ(ValueAt(*source, data, gi, gj, 2), 0.0f);
            }
    }
}

}  // namespace
