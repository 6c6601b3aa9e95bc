// The command line: argument parsing, and render and capture writing the
// frames of a headless visualisation window.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/dataset/test_files.h"
#include "tests/ui/batch_fixture.h"
#include "tools/fields.h"
#include "ui/application.h"
#include "ui/commandline.h"
#include "streamlines/parameters.h"
#include "ui/opendataset.h"

namespace {

// Every field of a parsed command line, one per line, for readable differences.
std::string Describe(const TCommandLine& command) {
    std::ostringstream out;
    const TViewOptions& view = command.View;
    out << "command " << static_cast<int>(command.Command) << "\ngrid "
        << command.GridFile.toStdString() << "\nfiles " << command.GridFiles.join(',').toStdString()
        << "\noutput " << command.Output.toStdString()
        << "\ntimestep " << command.Timestep << "\npng " << command.Png << "\nreverse "
        << command.Reverse << "\nswap " << command.Hurricane << "\nmode "
        << static_cast<int>(view.Mode) << "\nsize " << view.Size.width() << "x"
        << view.Size.height() << "\nsupersample " << view.SuperSample << "\nbackground "
        << view.Background << "\nfixed arrows " << view.FixedArrows << "\nglyphs " << view.Glyphs
        << "\nno settings " << command.NoSettings;
    if (view.Seed) out << "\nseed " << view.Seed->x() << "," << view.Seed->y();
    if (view.Dt) out << "\ndt " << *view.Dt;
    if (view.DSep) out << "\ndsep " << *view.DSep;
    if (view.DTest) out << "\ndtest " << *view.DTest;
    if (view.GlyphSize) out << "\nglyph size " << *view.GlyphSize;
    if (command.Timesteps) out << "\ntimesteps " << command.Timesteps->first << ":" << command.Timesteps->second;
    out << "\njobs " << command.Jobs;
    for (const TVector2 seed : view.ParticleSeeds) out << "\nseed at " << seed.x << "," << seed.y;
    out << "\nreleased at " << view.ReleaseTimestep;
    return out.str();
}

TCommandLine Command(TCommandKind kind, const char* grid = "", const char* output = "") {
    TCommandLine command;
    command.Command = kind;
    command.GridFile = QString::fromUtf8(grid);
    if (*grid) command.GridFiles = QStringList{command.GridFile};
    command.Output = QString::fromUtf8(output);
    return command;
}

// A command on several data set files, the first named as GridFile.
TCommandLine OnFiles(TCommandKind kind, const QStringList& files, const char* output = "") {
    TCommandLine command = Command(kind, "", output);
    command.GridFile = files.constFirst();
    command.GridFiles = files;
    return command;
}

struct TParseRow {
    // Becomes the last part of the test's name, so it must be unique within the suite and made of
    // letters, digits or underscores, or GoogleTest rejects the row.
    const char* Name;
    QStringList Arguments;
    // A function instead of a finished value: the expected command is built when the test runs,
    // not while the rows are being registered at program start.
    std::function<TCommandLine()> Expected;
};

class ParseGoodTest : public ::testing::TestWithParam<TParseRow> {};

TEST_P(ParseGoodTest, Parses) {
    // Both sides pass through Describe, so a mismatch prints as text with the differing lines, not
    // as two opaque objects. An exception from the parser also fails the row, because nothing here
    // catches it.
    EXPECT_EQ(Describe(ParseCommandLine(GetParam().Arguments)), Describe(GetParam().Expected()));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ParseGoodTest,
    ::testing::Values(
        TParseRow{"NoArguments", {}, [] { return Command(TCommandKind::Interactive); }},
        TParseRow{
            "GridFile", {"a.gri"}, [] { return Command(TCommandKind::Interactive, "a.gri"); }},
        TParseRow{"SeveralFiles", {"a.nc", "b.nc"},
                  [] { return OnFiles(TCommandKind::Interactive, {"a.nc", "b.nc"}); }},
        TParseRow{"SecondFileAfterEndOfOptions", {"a.nc", "--", "-b.nc"},
                  [] { return OnFiles(TCommandKind::Interactive, {"a.nc", "-b.nc"}); }},
        TParseRow{"RenderSeveralFiles", {"render", "u.nc", "-o", "f.png", "v.nc"},
                  [] { return OnFiles(TCommandKind::Render, {"u.nc", "v.nc"}, "f.png"); }},
        TParseRow{"InfoSeveralFiles", {"info", "day1.nc", "day2.nc", "day3.nc"},
                  [] { return OnFiles(TCommandKind::Info, {"day1.nc", "day2.nc", "day3.nc"}); }},
        TParseRow{"GridFileWithOptions",
                  {"--swap-xy", "a.gri", "--reverse-bytes"},
                  [] {
                      TCommandLine c = Command(TCommandKind::Interactive, "a.gri");
                      c.Reverse = true;
                      c.Hurricane = true;
                      return c;
                  }},
        TParseRow{"InteractiveViewOptionsAndNoSettings",
                  {"a.gri", "--mode", "rk", "--background", "--no-settings", "--dsep=0.2"},
                  [] {
                      TCommandLine c = Command(TCommandKind::Interactive, "a.gri");
                      c.View.Mode = TDisplayMode::RungeKutta;
                      c.View.Background = true;
                      c.View.DSep = 0.2f;
                      c.NoSettings = true;
                      return c;
                  }},
        TParseRow{
            "HelpWins", {"render", "a.gri", "--help"}, [] { return Command(TCommandKind::Help); }},
        TParseRow{"ShortHelp", {"-h"}, [] { return Command(TCommandKind::Help); }},
        TParseRow{"Version", {"--version"}, [] { return Command(TCommandKind::Version); }},
        TParseRow{"RenderDefaults",
                  {"render", "a.gri", "-o", "f.png"},
                  [] { return Command(TCommandKind::Render, "a.gri", "f.png"); }},
        TParseRow{"RenderEverything",
                  {"render",
                   "a.gri",
                   "-o",
                   "f.bmp",
                   "--timestep",
                   "3",
                   "--mode",
                   "rk",
                   "--size",
                   "320x200",
                   "--supersample",
                   "--background",
                   "--fixed-arrows",
                   "--glyphs",
                   "--seed",
                   "10,20",
                   "--dt",
                   "0.05",
                   "--dsep",
                   "1.5",
                   "--dtest=0.25",
                   "--glyph-size",
                   "0.4",
                   "--reverse-bytes",
                   "--swap-xy"},
                  [] {
                      TCommandLine c = Command(TCommandKind::Render, "a.gri", "f.bmp");
                      c.Timestep = 3;
                      c.Reverse = true;
                      c.Hurricane = true;
                      c.View.Mode = TDisplayMode::RungeKutta;
                      c.View.Size = {320, 200};
                      c.View.SuperSample = true;
                      c.View.Background = true;
                      c.View.FixedArrows = true;
                      c.View.Glyphs = true;
                      c.View.Seed = QPoint(10, 20);
                      c.View.Dt = 0.05f;
                      c.View.DSep = 1.5f;
                      c.View.DTest = 0.25f;
                      c.View.GlyphSize = 0.4f;
                      return c;
                  }},
        TParseRow{"OutputLongFormUpperCaseSuffix",
                  {"render", "--output=F.PNG", "a.gri", "--mode=arrows"},
                  [] {
                      TCommandLine c = Command(TCommandKind::Render, "a.gri", "F.PNG");
                      c.View.Mode = TDisplayMode::ArrowPlot;
                      return c;
                  }},
        TParseRow{"Capture",
                  {"capture", "a.gri", "-o", "out", "--png", "--mode", "euler"},
                  [] {
                      TCommandLine c = Command(TCommandKind::Capture, "a.gri", "out");
                      c.Png = true;
                      c.View.Mode = TDisplayMode::Euler;
                      return c;
                  }},
        TParseRow{"CaptureSpanInParallel",
                  {"capture", "a.gri", "-o", "out", "--timesteps", "40:48", "--jobs=3"},
                  [] {
                      TCommandLine c = Command(TCommandKind::Capture, "a.gri", "out");
                      c.Timesteps = std::pair(40, 48);
                      c.Jobs = 3;
                      return c;
                  }},
        TParseRow{"PathlinesFromSeedsAndARake",
                  {"render", "a.gri", "-o", "f.png", "--mode", "pathlines", "--seed-at", "0.5,-2",
                   "--rake=1,0,2,3,3", "--seed-at", "7,8", "--from-timestep", "4"},
                  [] {
                      TCommandLine c = Command(TCommandKind::Render, "a.gri", "f.png");
                      c.View.Mode = TDisplayMode::Pathlines;
                      c.View.ParticleSeeds = {{0.5f, -2}, {1, 0}, {1.5f, 1.5f}, {2, 3}, {7, 8}};
                      c.View.ReleaseTimestep = 4;
                      return c;
                  }},
        TParseRow{"GridFileNamedLikeACommand",
                  {"./render"},
                  [] { return Command(TCommandKind::Interactive, "./render"); }},
        TParseRow{"EndOfOptions",
                  {"--swap-xy", "--", "-grid.gri"},
                  [] {
                      TCommandLine c = Command(TCommandKind::Interactive, "-grid.gri");
                      c.Hurricane = true;
                      return c;
                  }},
        TParseRow{"HelpAfterEndOfOptionsIsAFile",
                  {"--", "--help"},
                  [] { return Command(TCommandKind::Interactive, "--help"); }},
        TParseRow{"CommandWordAfterEndOfOptionsIsAFile",
                  {"--", "render"},
                  [] { return Command(TCommandKind::Interactive, "render"); }},
        TParseRow{"RenderWithEndOfOptions",
                  {"render", "-o", "f.png", "--", "--dt=0.gri"},
                  [] { return Command(TCommandKind::Render, "--dt=0.gri", "f.png"); }},
        TParseRow{"OnlyTheFirstEndOfOptionsEndsThem",
                  {"--", "--"},
                  [] { return Command(TCommandKind::Interactive, "--"); }},
        TParseRow{"BackwardsStep",
                  {"render", "a.gri", "-o", "f.png", "--dt", "-0.1", "--dtest", "0"},
                  [] {
                      TCommandLine c = Command(TCommandKind::Render, "a.gri", "f.png");
                      c.View.Dt = -0.1f;
                      c.View.DTest = 0.0f;
                      return c;
                  }}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TRefuseRow {
    const char* Name;
    QStringList Arguments;
    // The complete text of the exception, compared character by character. Rewording a message in
    // the parser means changing its row here.
    const char* Message;
};

class ParseBadTest : public ::testing::TestWithParam<TRefuseRow> {};

TEST_P(ParseBadTest, IsRefusedWithItsReason) {
    try {
        const TCommandLine command = ParseCommandLine(GetParam().Arguments);
        // Reached when the parser accepts arguments it should refuse. Printing the parsed command
        // shows what it made of them.
        FAIL() << "accepted:\n" << Describe(command);
    } catch (const EQuorvelError& error) {
        // Compares the characters of the two C strings; EXPECT_EQ would compare their addresses.
        // An exception of another type is not caught here, and GoogleTest reports it as a failure.
        EXPECT_STREQ(error.what(), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ParseBadTest,
    ::testing::Values(
        TRefuseRow{"UnknownOption", {"--bogus"}, "Unknown option \"--bogus\""},
        TRefuseRow{"UnknownColourMap", {"a.gri", "--colormap", "jet"},
                   "--colormap needs default, viridis, cividis or balance, not \"jet\""},
        TRefuseRow{"ReversedRange", {"render", "a.gri", "-o", "f.png", "--range", "20,12"},
                   "--range needs MIN,MAX, two numbers with MIN below MAX, not \"20,12\""},
        TRefuseRow{"UnknownLineColour", {"a.gri", "--line-colour", "blue"},
                   "--line-colour needs black, speed or the number of an additional field, not \"blue\""},
        TRefuseRow{"ZeroLineWidth", {"a.gri", "--line-width", "0"},
                   "The line width must lie between 0.1 and 20 pixels."},
        TRefuseRow{"AntialiasWithValue", {"a.gri", "--antialias=1"}, "--antialias takes no value"},
        TRefuseRow{"RangeOfOneNumber", {"a.gri", "--range=5"},
                   "--range needs MIN,MAX, two numbers with MIN below MAX, not \"5\""},
        TRefuseRow{"InteractiveSeed", {"a.gri", "--seed", "3,4"},
                   "--seed belongs to render and capture"},
        TRefuseRow{"NoSettingsWithValue", {"--no-settings=1"}, "--no-settings takes no value"},
        TRefuseRow{"RenderWithoutOutput", {"render", "a.gri"}, "render needs -o"},
        TRefuseRow{"RenderWithoutGrid", {"render", "-o", "f.png"}, "render needs a grid file"},
        TRefuseRow{"CaptureWithoutOutput", {"capture", "a.gri"}, "capture needs -o"},
        TRefuseRow{"OutputWithoutValue", {"render", "a.gri", "-o"}, "-o needs a value"},
        TRefuseRow{"UnknownFrameFormat",
                   {"render", "a.gri", "-o", "f.jpg"},
                   "-o needs a file name ending in .png or .bmp, not \"f.jpg\""},
        TRefuseRow{"UnknownMode",
                   {"render", "a.gri", "-o", "f.png", "--mode", "lines"},
                   "--mode needs grid, arrows, euler, rk, pathlines or streaklines, not \"lines\""},
        TRefuseRow{"PathlinesWithoutSeeds",
                   {"render", "a.gri", "-o", "f.png", "--mode", "pathlines"},
                   "--mode pathlines needs seeds: --seed-at X,Y or --rake X1,Y1,X2,Y2,N"},
        TRefuseRow{"SeedAtWithoutParticles",
                   {"render", "a.gri", "-o", "f.png", "--mode", "rk", "--seed-at", "1,2"},
                   "--seed-at and --rake need --mode pathlines or --mode streaklines"},
        TRefuseRow{"ReleaseWithoutParticles",
                   {"capture", "a.gri", "-o", "out", "--from-timestep", "2"},
                   "--from-timestep needs --mode pathlines or --mode streaklines"},
        TRefuseRow{"SeedAtNotAPair",
                   {"render", "a.gri", "-o", "f.png", "--mode", "streaklines", "--seed-at", "1;2"},
                   "--seed-at needs X,Y in grid coordinates, not \"1;2\""},
        TRefuseRow{"RakeWithoutCount",
                   {"render", "a.gri", "-o", "f.png", "--mode", "streaklines", "--rake", "0,0,1,1"},
                   "--rake needs X1,Y1,X2,Y2,N in grid coordinates with N from 1 to 10000, not \"0,0,1,1\""},
        TRefuseRow{"RakeOfNoSeeds",
                   {"render", "a.gri", "-o", "f.png", "--mode", "streaklines", "--rake", "0,0,1,1,0"},
                   "--rake needs X1,Y1,X2,Y2,N in grid coordinates with N from 1 to 10000, not \"0,0,1,1,0\""},
        TRefuseRow{"SizeWithoutHeight",
                   {"render", "a.gri", "-o", "f.png", "--size", "640"},
                   "--size needs WxH with sides from 1 to 16384, not \"640\""},
        TRefuseRow{"SizeZero",
                   {"render", "a.gri", "-o", "f.png", "--size", "0x10"},
                   "--size needs WxH with sides from 1 to 16384, not \"0x10\""},
        TRefuseRow{"SizeHuge",
                   {"render", "a.gri", "-o", "f.png", "--size", "100000x10"},
                   "--size needs WxH with sides from 1 to 16384, not \"100000x10\""},
        TRefuseRow{"NegativeTimestep",
                   {"render", "a.gri", "-o", "f.png", "--timestep", "-1"},
                   "--timestep needs a whole number of at least 0, not \"-1\""},
        TRefuseRow{"TextForNumber",
                   {"render", "a.gri", "-o", "f.png", "--dt", "abc"},
                   "--dt needs a number, not \"abc\""},
        TRefuseRow{"BeyondFloat",
                   {"render", "a.gri", "-o", "f.png", "--dsep", "1e39"},
                   "--dsep needs a number, not \"1e39\""},
        TRefuseRow{"NotANumber",
                   {"render", "a.gri", "-o", "f.png", "--dtest", "nan"},
                   "--dtest needs a number, not \"nan\""},
        TRefuseRow{"SeedWithoutStreamlines",
                   {"render", "a.gri", "-o", "f.png", "--seed", "5,5"},
                   "--seed needs --mode euler or --mode rk"},
        TRefuseRow{"SeedOutsideWindow",
                   {"render", "a.gri", "-o", "f.png", "--mode", "rk", "--seed", "614,10"},
                   "--seed 614,10 lies outside the 614x518 window"},
        TRefuseRow{"SeedNotAPair",
                   {"render", "a.gri", "-o", "f.png", "--seed", "5"},
                   "--seed needs X,Y in window pixels, not \"5\""},
        TRefuseRow{"TimestepForCapture",
                   {"capture", "a.gri", "-o", "out", "--timestep", "1"},
                   "--timestep belongs to render"},
        TRefuseRow{"EmptySpan",
                   {"capture", "a.gri", "-o", "out", "--timesteps", "5:5"},
                   "--timesteps needs A:B, whole numbers with A below B (A included, B not), not \"5:5\""},
        TRefuseRow{"SpanOfOneNumber",
                   {"capture", "a.gri", "-o", "out", "--timesteps", "5"},
                   "--timesteps needs A:B, whole numbers with A below B (A included, B not), not \"5\""},
        TRefuseRow{"SpanFromBelowZero",
                   {"capture", "a.gri", "-o", "out", "--timesteps", "-1:2"},
                   "--timesteps needs A:B, whole numbers with A below B (A included, B not), not \"-1:2\""},
        TRefuseRow{"NoJobs",
                   {"capture", "a.gri", "-o", "out", "--jobs", "0"},
                   "--jobs needs a whole number from 1 to 256, not \"0\""},
        TRefuseRow{"SpanForRender",
                   {"render", "a.gri", "-o", "f.png", "--timesteps", "0:2"},
                   "--timesteps belongs to capture"},
        TRefuseRow{"JobsForRender",
                   {"render", "a.gri", "-o", "f.png", "--jobs", "2"},
                   "--jobs belongs to capture"},
        TRefuseRow{"PngForRender",
                   {"render", "a.gri", "-o", "f.png", "--png"},
                   "--png belongs to capture"},
        TRefuseRow{"FlagWithValue",
                   {"render", "a.gri", "-o", "f.png", "--supersample=yes"},
                   "--supersample takes no value"},
        // The streamline parameters are refused with the window's words.
        TRefuseRow{"DtZero", {"render", "a.gri", "-o", "f.png", "--dt", "0"}, "dt must not be 0."},
        TRefuseRow{"DtNegativeZero",
                   {"render", "a.gri", "-o", "f.png", "--dt=-0"},
                   "dt must not be 0."},
        TRefuseRow{"DSepNegative",
                   {"capture", "a.gri", "-o", "out", "--dsep", "-1"},
                   "dSep must be greater than 0."},
        TRefuseRow{"DSepZero",
                   {"render", "a.gri", "-o", "f.png", "--dsep", "0"},
                   "dSep must be greater than 0."},
        TRefuseRow{"DTestNegative",
                   {"render", "a.gri", "-o", "f.png", "--dtest", "-1"},
                   "dTest must not be negative."},
        TRefuseRow{"GlyphsCoveringFrames",
                   {"render", "a.gri", "-o", "f.png", "--glyph-size", "1e30"},
                   "The glyph size must lie between -10 and 10."},
        TRefuseRow{"GlyphsCoveringFramesBackwards",
                   {"capture", "a.gri", "-o", "out", "--glyph-size", "-10.5"},
                   "The glyph size must lie between -10 and 10."},
        TRefuseRow{"SupersampledFrameBeyondTheCap",
                   {"render", "a.gri", "-o", "f.png", "--size", "16384x16384", "--supersample"},
                   "--size 16384x16384 with --supersample composes a frame of 1073741824 pixels; "
                   "frames are limited to 268435456"},
        TRefuseRow{"ConvertIntoAFrameName",
                   {"convert", "a.nc", "-o", "x.png"},
                   "-o needs a grid file name ending in .gri, not \"x.png\""},
        TRefuseRow{"FieldZero",
                   {"render", "a.gri", "-o", "f.png", "--field", "0"},
                   "--field needs the number of an additional field (1, 2, ...) or speed, not "
                   "\"0\""},
        TRefuseRow{"YUpWithValue",
                   {"render", "a.gri", "-o", "f.png", "--y-up=1"},
                   "--y-up takes no value"},
        TRefuseRow{"ExportWithoutStreamlines",
                   {"render", "a.gri", "-o", "f.png", "--export-streamlines", "l.csv"},
                   "--export-streamlines needs --mode euler, rk, pathlines or streaklines"},
        TRefuseRow{"ExportToUnknownFormat",
                   {"capture", "a.gri", "-o", "frames", "--mode", "rk", "--export-streamlines", "l.txt"},
                   "Cannot export streamlines to \"l.txt\": the file name must end in .csv (a table) "
                   "or .vtk (VTK polydata)"},
        TRefuseRow{"ExportWithoutFile",
                   {"render", "a.gri", "-o", "f.png", "--mode", "rk", "--export-streamlines"},
                   "--export-streamlines needs a value"}),
    [](const auto& info) { return std::string(info.param.Name); });

// QRgb holds 0xAARRGGBB, the form QImage::pixel returns, so the frames' pixels can be compared
// with these constants directly. The leading FF is full opacity and has to be part of the
// constant.
constexpr QRgb kNoDataGrey = 0xFF969696;  // blue, green and red 150
constexpr QRgb kWhite = 0xFFFFFFFF;

// Gives the fixture a suite name of its own and serves as the base of the parameterised suites
// below, which thereby share its Run, File and Grid helpers and the captured output.
class BatchCommandTest : public TBatchCommandFixture {};

TEST_F(BatchCommandTest, HelpAndVersionGoToStandardOutput) {
    EXPECT_EQ(Run({"--help"}), kExitSuccess);
    // Help that was asked for is a result, not an error: it goes to standard output with the
    // success code, and standard error stays empty.
    EXPECT_EQ(FOut.str(), UsageText().toStdString());
    EXPECT_TRUE(FErr.str().empty());
    EXPECT_EQ(Run({"--version"}), kExitSuccess);
    // The expected text holds the version line alone although the help was printed just before, so
    // the test relies on Run starting with fresh output streams.
    EXPECT_EQ(FOut.str(), std::string("quorvel ") + kQuorvelVersion + "\n");
}

struct THelpRow {
    const char* Name;
    QStringList Arguments;
    const char* Begins;          // the first line of the text
    std::vector<const char*> Has, HasNot;  // options it lists and does not
};

class CommandHelpTest : public TBatchCommandFixture, public ::testing::WithParamInterface<THelpRow> {};

// Each command's --help lists that command's options and no other command's.
TEST_P(CommandHelpTest, ListsTheOptionsOfItsCommand) {
    const THelpRow& row = GetParam();
    ASSERT_EQ(Run(row.Arguments), kExitSuccess);
    const std::string text = FOut.str();
    EXPECT_EQ(text.rfind(row.Begins, 0), 0u) << text;
    for (const char* option : row.Has) EXPECT_NE(text.find(option), std::string::npos) << option;
    for (const char* option : row.HasNot) EXPECT_EQ(text.find(option), std::string::npos) << option;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandHelpTest,
    ::testing::Values(
        THelpRow{"Render", {"render", "--help"}, "Usage: quorvel render GRIDFILE",
                 {"--timestep N", "--colormap", "--range MIN,MAX", "--export-streamlines", "--u VAR"},
                 {"--png", "--no-settings", "OUT.gri"}},
        THelpRow{"Capture", {"capture", "a.gri", "-h"}, "Usage: quorvel capture GRIDFILE",
                 {"--png", "--colormap", "--hold-scale", "--timesteps A:B", "--jobs N", "--fps N"},
                 {"--timestep N", "--no-settings"}},
        THelpRow{"Convert", {"convert", "--help"}, "Usage: quorvel convert FILE.nc",
                 {"--fields A,B", "--level K"}, {"--mode", "--colormap", "--png"}},
        THelpRow{"Everything", {"--help"}, "Usage: quorvel [GRIDFILE]",
                 {"COMMAND --help", "--no-settings", "--colormap"}, {"--png "}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(UsageError, IsOneLineAndAPointerToTheCommandsHelp) {
    EXPECT_EQ(UsageErrorText({"render", "a.gri", "--bogus"}, "Unknown option \"--bogus\""),
              "quorvel: Unknown option \"--bogus\"\nSee quorvel render --help for the options.\n");
    EXPECT_EQ(UsageErrorText({"--bogus"}, "Unknown option \"--bogus\""),
              "quorvel: Unknown option \"--bogus\"\nSee quorvel --help for the options.\n");
    EXPECT_EQ(UsageErrorText({"convert"}, "convert needs a data set file"),
              "quorvel: convert needs a data set file\nSee quorvel convert --help for the options.\n");
}

struct TModePixelRow {
    const char* Name;
    const char* Mode;
    // Expected colour of a pixel the grid does not reach: white in grid mode, the no-data grey in
    // the three modes that draw the field.
    QRgb OutsideGrid;
};

// BatchCommandTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class RenderModeTest : public BatchCommandTest,
                       public ::testing::WithParamInterface<TModePixelRow> {};

TEST_P(RenderModeTest, WritesTheFrameOfTheRequestedSize) {
    const QString frame = File("frame.png");
    ASSERT_EQ(Run({"render", Grid(), "-o", frame, "--size", "320x200", "--mode",
                   QString::fromLatin1(GetParam().Mode)}),
              kExitSuccess)
        << FErr.str();
    const QImage image(frame);
    // Has to hold before a pixel is read. A frame that is missing or cannot be decoded loads as a
    // null image of size 0x0 and stops the test here.
    ASSERT_EQ(image.size(), QSize(320, 200));
    // The grid fills the top left of the view; its lower right corner lies outside.
    EXPECT_EQ(image.pixel(318, 198), GetParam().OutsideGrid);
}

INSTANTIATE_TEST_SUITE_P(Rows, RenderModeTest,
                         ::testing::Values(TModePixelRow{"Grid", "grid", kWhite},
                                           TModePixelRow{"Arrows", "arrows", kNoDataGrey},
                                           TModePixelRow{"Euler", "euler", kNoDataGrey},
                                           TModePixelRow{"RungeKutta", "rk", kNoDataGrey}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BatchCommandTest, GridModeDrawsOneDotPerGridPoint) {
    const QString frame = File("grid.bmp");
    ASSERT_EQ(Run({"render", Grid(), "-o", frame}), kExitSuccess) << FErr.str();
    const QImage image(frame);
    ASSERT_EQ(image.size(), QSize(614, 518));
    int black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) black += image.pixel(x, y) == 0xFF000000;
    // The whole grid, centred with a margin: every one of its 24 x 12 points.
    EXPECT_EQ(black, 24 * 12);
}

TEST_F(BatchCommandTest, SupersampledFrameKeepsTheWindowSize) {
    const QString frame = File("fine.png");
    // Supersampling may change how the picture is drawn but not the size of the file, which has to
    // match --size exactly.
    ASSERT_EQ(Run({"render", Grid(), "-o", frame, "--mode", "arrows", "--supersample", "--size",
                   "200x150"}),
              kExitSuccess)
        << FErr.str();
    EXPECT_EQ(QImage(frame).size(), QSize(200, 150));
}

TEST_F(BatchCommandTest, TimestepsGiveTheirOwnFrames) {
    // Shared by both runs, so the timestep is the one option in which they differ and any
    // difference between the frames comes from the data.
    const QStringList common{"--mode", "arrows", "--background", "--size", "300x200"};
    ASSERT_EQ(Run(QStringList{"render", Grid(), "-o", File("t0.png"), "--timestep", "0"} + common),
              kExitSuccess);
    ASSERT_EQ(Run(QStringList{"render", Grid(), "-o", File("t2.png"), "--timestep", "2"} + common),
              kExitSuccess);
    // The asserts above matter for this comparison: a run that failed would leave a null image,
    // which also counts as different from a real frame.
    EXPECT_NE(QImage(File("t0.png")), QImage(File("t2.png")));
}

TEST_F(BatchCommandTest, SeededStreamlineFrameIsWritten) {
    const QString frame = File("seeded.png");
    // The seed is given in window pixels and lies inside the grid, which covers 614x307 of the
    // default window. The test checks the exit code and the frame's size, not the course of the
    // streamlines.
    ASSERT_EQ(Run({"render", Grid(), "-o", frame, "--mode", "rk", "--seed", "100,50", "--glyphs"}),
              kExitSuccess)
        << FErr.str();
    EXPECT_EQ(QImage(frame).size(), QSize(614, 518));
}

TEST(ParseViewOptions, TheViewChoicesAreTaken) {
    const TCommandLine speed =
        ParseCommandLine({"capture", "a.gri", "-o", "out", "--field", "speed", "--hold-scale",
                          "--fill", "--y-up", "--stamp-time", "--smooth"});
    EXPECT_EQ(speed.View.Field, std::optional<int32_t>(kSpeedField));
    EXPECT_TRUE(speed.View.HoldScale);
    EXPECT_TRUE(speed.View.Fill);
    EXPECT_TRUE(speed.View.YUp);
    EXPECT_TRUE(speed.View.StampTime);
    EXPECT_TRUE(speed.View.Smooth);
    EXPECT_EQ(speed.View.ColourMap, TColourMap::Blend);
    EXPECT_EQ(speed.View.Range, std::nullopt);
    const TCommandLine second = ParseCommandLine(
        {"render", "a.gri", "-o", "f.png", "--field=2", "--colormap", "cividis", "--range=-2.5,4"});
    EXPECT_EQ(second.View.Field, std::optional<int32_t>(2));
    EXPECT_EQ(second.View.ColourMap, TColourMap::Cividis);
    EXPECT_EQ(second.View.Range, (TValueRange{-2.5f, 4.0f}));
    const TFrameSettings settings = SettingsOf(second.View, TGridData{}, TGridBounds{0, 2, 0, 1});
    EXPECT_EQ(settings.ColourMap, TColourMap::Cividis);
    EXPECT_EQ(settings.FixedRange, (TValueRange{-2.5f, 4.0f}));
    EXPECT_EQ(settings.LineColourField, kPlainLines);
    EXPECT_FALSE(settings.AntialiasLines);
    EXPECT_EQ(settings.LineWidth, 1.0f);
    const TCommandLine lines =
        ParseCommandLine({"a.gri", "--line-colour", "speed", "--antialias", "--line-width=2.5"});
    EXPECT_EQ(lines.View.LineColour, kSpeedField);
    EXPECT_TRUE(lines.View.Antialias);
    EXPECT_EQ(lines.View.LineWidth, 2.5f);
    EXPECT_EQ(ParseCommandLine({"a.gri", "--line-colour", "2"}).View.LineColour, 2);
    EXPECT_TRUE(SettingsOf(ParseCommandLine({"a.gri", "--axes"}).View, TGridData{}, TGridBounds{0, 2, 0, 1}).Axes);
    EXPECT_FALSE(settings.Axes);
    EXPECT_FALSE(second.View.YUp);
    EXPECT_FALSE(second.View.Fill);
    EXPECT_FALSE(second.View.Smooth);
}

// Smooth shading: within one cell the colours change from pixel to pixel,
// where the blocky background has one colour per cell.
TEST_F(BatchCommandTest, SmoothShadesTheBackgroundInsideTheCells) {
    const QStringList common{"--mode", "arrows", "--background", "--size", "300x200"};
    ASSERT_EQ(Run(QStringList{"render", Grid(), "-o", File("blocky.png")} + common), kExitSuccess);
    ASSERT_EQ(Run(QStringList{"render", Grid(), "-o", File("smooth.png"), "--smooth"} + common), kExitSuccess)
        << FErr.str();
    auto coloursAlongRow = [](const QImage& frame, int y) {
        QList<QRgb> seen;
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixel(x, y) != 0xFF000000 && !seen.contains(frame.pixel(x, y))) seen.append(frame.pixel(x, y));
        return seen.size();
    };
    // The grid, 2 : 1 in 300 x 200 with a margin of 3 %, spans rows 29.5 to
    // 170.5: row 32 lies in its first cell row (the arrows' black is left out).
    const QImage blocky(File("blocky.png"));
    const QImage smooth(File("smooth.png"));
    EXPECT_LE(coloursAlongRow(blocky, 32), 25);
    EXPECT_GT(coloursAlongRow(smooth, 32), 60);
}

TEST_F(BatchCommandTest, ALineColourFieldTheDataSetLacksIsAnError) {
    EXPECT_EQ(Run({"render", Grid(), "-o", File("f.png"), "--mode", "rk", "--line-colour", "7"}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: --line-colour 7: the data set has 1 additional field\n");
}

TEST_F(BatchCommandTest, AFieldTheDataSetLacksIsAnError) {
    // The parser accepts any field number from 1 up, as it knows nothing of the data set. The
    // number can be checked against the fields present only once the grid has been opened, so this
    // fails in the run and not while parsing.
    EXPECT_EQ(Run({"render", Grid(), "-o", File("f.png"), "--field", "2"}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: --field 2: the data set has 1 additional field\n");
}

// Most current and wind files hold a velocity and nothing else.
TFieldOptions VelocityOnlyOptions() {
    TFieldOptions options = GyreOptions();
    options.Timesteps = 2;
    options.AdditionalFields = 0;
    return options;
}

class VelocityOnlyCommandTest : public TBatchCommandFixture, public ::testing::WithParamInterface<const char*> {
protected:
    VelocityOnlyCommandTest() : TBatchCommandFixture(VelocityOnlyOptions(), "currents") {}
};

TEST_P(VelocityOnlyCommandTest, RendersAndCapturesWithAndWithoutTheBackground) {
    const QString mode = QString::fromLatin1(GetParam());
    for (const bool background : {false, true}) {
        QStringList common{"--mode", mode, "--size", "240x160"};
        if (background) common << "--background";
        const std::string name = background ? "coloured" : "plain";
        ASSERT_EQ(Run(QStringList{"render", Grid(), "-o", File(name + ".png")} + common), kExitSuccess) << FErr.str();
        ASSERT_EQ(Run(QStringList{"capture", Grid(), "-o", File(name)} + common), kExitSuccess) << FErr.str();
        EXPECT_TRUE(std::filesystem::exists(FFolder.File(name) + "/video01.bmp"));
    }
    // The background colours the speed: the coloured frame has colours the
    // plain one lacks. The data grid shows no background.
    const QImage plain(File("plain.png"));
    const QImage coloured(File("coloured.png"));
    auto reddish = [](const QImage& frame) {
        int count = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb c = frame.pixel(x, y);
                count += qRed(c) == 255 && qBlue(c) == 0 && qGreen(c) < 255 ? 1 : 0;
            }
        return count;
    };
    EXPECT_EQ(reddish(plain), 0);
    EXPECT_EQ(reddish(coloured) > 1000, mode != QLatin1String("grid")) << reddish(coloured);
}

INSTANTIATE_TEST_SUITE_P(Modes, VelocityOnlyCommandTest, ::testing::Values("grid", "arrows", "euler", "rk"),
                         [](const auto& info) { return std::string(info.param); });

// A global field stores 0 .. 350 degrees: the strip from 350 to 360 is drawn
// from the first column again, and the conversion writes the files as they were.
TEST_F(BatchCommandTest, AGlobalGridIsDrawnAcrossItsLastLongitude) {
    TFieldOptions options;
    options.Kind = TFieldKind::Global;
    options.DimX = 36;
    options.DimY = 17;
    options.Timesteps = 1;
    const QString grid = FromFileName(WriteDataSet(options, FFolder.File("globe")));
    ASSERT_EQ(Run({"render", grid, "-o", File("globe.png"), "--mode", "arrows", "--background", "--size", "450x200"}),
              kExitSuccess)
        << FErr.str();
    const QImage frame(File("globe.png"));
    // 360 by 160 degrees in 450 x 200 with a margin of 3 %: 1.175 pixels a
    // degree from pixel 13.5, 350 degrees at pixel 424.75, 360 at 436.5.
    for (const int x : {16, 200, 428, 434}) EXPECT_NE(frame.pixel(x, 40), kNoDataGrey) << x;
    EXPECT_EQ(frame.pixel(440, 40), kNoDataGrey);  // beyond 360 degrees
    ASSERT_EQ(Run({"convert", grid, "-o", File("copy.gri")}), kExitSuccess) << FErr.str();
    EXPECT_EQ(LoadGrid(FFolder.File("copy.gri"), false, false).DimX, 36);
}

TEST_F(BatchCommandTest, StampTimeWritesTheTimestepIntoTheFrame) {
    const QStringList common{"--mode", "arrows", "--size", "300x200", "--timestep", "2"};
    ASSERT_EQ(Run(QStringList{"render", Grid(), "-o", File("plain.png")} + common), kExitSuccess);
    ASSERT_EQ(Run(QStringList{"render", Grid(), "-o", File("stamped.png"), "--stamp-time"} + common),
              kExitSuccess)
        << FErr.str();
    const QImage plain(File("plain.png"));
    const QImage stamped(File("stamped.png"));
    // Bottom left: a white panel with dark letters where the plain frame is grey.
    int dark = 0;
    // The grid covers the upper 150 of the 200 rows, so this 150x50 corner lies below it. The
    // no-data grey has a qGray of 150 and the white panel 255, so neither falls under 100 and just
    // the dark letters are counted. The limit of 30 asks for some lettering without depending on a
    // particular font.
    for (int y = 150; y < 200; ++y)
        for (int x = 0; x < 150; ++x) dark += qGray(stamped.pixel(x, y)) < 100;
    EXPECT_GT(dark, 30);
    EXPECT_NE(plain, stamped);
}

TEST_F(BatchCommandTest, YUpMirrorsTheDataGrid) {
    ASSERT_EQ(Run({"render", Grid(), "-o", File("down.png"), "--size", "300x200"}), kExitSuccess);
    ASSERT_EQ(Run({"render", Grid(), "-o", File("up.png"), "--size", "300x200", "--y-up"}),
              kExitSuccess);
    const QImage down(File("down.png"));
    const QImage up(File("up.png"));
    // The grid is 2 : 1, centred in the frame: the dots of y-up are those of
    // y-down mirrored about the frame's middle row.
    int compared = 0;
    for (int y = 1; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (down.pixel(x, y) == 0xFF000000) {
                EXPECT_EQ(up.pixel(x, 200 - y), 0xFF000000u) << x << ", " << y;
                ++compared;
            }
    EXPECT_GT(compared, 0);
}

TEST_F(BatchCommandTest, MissingTimestepIsAnError) {
    // Timesteps count from 0, so a data set with 3 files has 0, 1 and 2, and 3 is the first that
    // does not exist.
    EXPECT_EQ(Run({"render", Grid(), "-o", File("f.png"), "--timestep", "3"}), kExitFailure);
    EXPECT_EQ(FErr.str(),
              "quorvel: Timestep 3 does not exist: " + FGrid + " has 3 timestep files\n");
    // The failed run must not leave an empty or partial frame behind.
    EXPECT_FALSE(std::filesystem::exists(FFolder.File("f.png")));
}

TEST_F(BatchCommandTest, BadGridFileIsAnError) {
    // 64 bytes of plain text, so the file exists and can be read but holds no grid header. The
    // error raised on opening it is expected unchanged behind the "quorvel: " prefix.
    WriteFile(FFolder.File("bad.gri"), std::string(64, 'x'));
    EXPECT_EQ(Run({"render", File("bad.gri"), "-o", File("f.png")}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: No correct header found!\n");
}

TEST_F(BatchCommandTest, UnwritableFrameIsAnError) {
    // The folder "missing" is not created by the test, and render does not create it either.
    // Capture differs here: it makes its output folder itself.
    const QString frame = File("missing/f.png");
    EXPECT_EQ(Run({"render", Grid(), "-o", frame}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: Cannot write file \"" + frame.toStdString() +
                              "\": no such file or directory\n");
}

// A frame without data would be grey all over, as a failure looks: render
// says why instead, as capture does.
TEST_F(BatchCommandTest, GridWithoutTimestepsIsAnError) {
    TFieldOptions options;
    options.Timesteps = 0;
    const std::string grid = WriteDataSet(options, FFolder.File("bare"));
    const QString frame = File("bare.png");
    EXPECT_EQ(Run({"render", FromFileName(grid), "-o", frame, "--mode", "arrows"}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: No timestep files found for " + grid + "\n");
    EXPECT_FALSE(std::filesystem::exists(ToFileName(frame)));
}

// An interrupt requested (as Ctrl-C does) for as long as it lives.
class TInterruptRequest {
public:
    // Tying the request to an object's lifetime clears it even when a test returns early. A
    // request left standing would also interrupt the commands of later tests in the same process.
    TInterruptRequest() { RequestBatchInterrupt(); }
    ~TInterruptRequest() { ClearBatchInterrupt(); }
    // Not copyable, because the destructor of a copy would clear the request while the first
    // object still stands for it.
    TInterruptRequest(const TInterruptRequest&) = delete;
    TInterruptRequest& operator=(const TInterruptRequest&) = delete;
};

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    // Lists the folder itself, not its subfolders, and throws if the folder does not exist. The
    // order of a directory iterator is unspecified, hence the sort before two lists are compared.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(BatchCommandTest, CaptureRemovesTheTemporariesOfAKilledCapture) {
    const std::filesystem::path frames = FFolder.Path() / "frames";
    std::filesystem::create_directory(frames);
    for (const char* name : {".video00.bmp.Ab12Cd", ".video07.png.Zz99zz", ".notes.txt.Ab12Cd"})
        std::ofstream((frames / name).string()) << "left behind";
    ASSERT_EQ(Run({"capture", Grid(), "-o", FromFileName(frames.string()), "--size", "80x60"}), kExitSuccess)
        << FErr.str();
    EXPECT_EQ(FilesIn(frames.string()),
              (std::vector<std::string>{".notes.txt.Ab12Cd", "video00.bmp", "video01.bmp", "video02.bmp"}));
}

TEST_F(BatchCommandTest, InterruptedRenderLeavesNoFile) {
    // The data set's own files are in this folder too, so the whole listing is taken and compared
    // afterwards. That also catches a temporary file left under some other name, not just the
    // frame.
    const std::vector<std::string> before = FilesIn(FFolder.Path().string());
    const QString frame = File("f.png");
    {
        // The object needs its name: an unnamed temporary would be destroyed at the end of this
        // statement and clear the request before Run starts. The braces end its life before the
        // second run below.
        const TInterruptRequest interrupt;
        EXPECT_EQ(Run({"render", Grid(), "-o", frame, "--mode", "rk"}), kExitInterrupted);
    }
    EXPECT_EQ(FErr.str(), "quorvel: Interrupted: " + frame.toStdString() + " was not written\n");
    EXPECT_EQ(FilesIn(FFolder.Path().string()), before);
    // Cleared, the same command runs through.
    EXPECT_EQ(Run({"render", Grid(), "-o", frame, "--mode", "rk"}), kExitSuccess) << FErr.str();
}

TEST_F(BatchCommandTest, InterruptedCaptureSaysWhatItWrote) {
    const QString folder = File("frames");
    {
        const TInterruptRequest interrupt;
        EXPECT_EQ(Run({"capture", Grid(), "-o", folder}), kExitInterrupted);
    }
    // The progress text for frame 1 comes out before the interrupt takes effect, so the count is 0
    // of 3 although a frame was announced. The newline ends the progress line, so the message
    // starts on a line of its own.
    EXPECT_EQ(FErr.str(), "\rWriting frame 1 of 3\n"
                          "quorvel: Interrupted: 0 of 3 frames written to " +
                              folder.toStdString() + "\n");
    // FilesIn throws for a missing folder, so this also requires that capture created the folder
    // before it stopped.
    EXPECT_TRUE(FilesIn(FFolder.File("frames")).empty());
}

struct TNoDataRenderRow {
    const char* Name;
    const char* Mode;
    bool Everywhere;  // the patch covers the whole grid
};

class NoDataRenderTest : public BatchCommandTest,
                         public ::testing::WithParamInterface<TNoDataRenderRow> {};

TEST_P(NoDataRenderTest, APatchWithoutDataRendersGrey) {
    TFieldOptions options;
    options.DimX = 24;
    options.DimY = 12;
    options.Timesteps = 1;
    options.Curvilinear = false;
    options.NaNPatch = GetParam().Everywhere ? decltype(options.NaNPatch){0, 0, 23, 11}
                                             : decltype(options.NaNPatch){8, 3, 15, 8};
    const std::string grid = WriteDataSet(options, FFolder.File("patch"));
    const QString frame = File("patch.png");
    QStringList arguments{"render", FromFileName(grid), "-o", frame, "--size", "320x200", "--mode",
                          QString::fromLatin1(GetParam().Mode)};
    // The colour bar would stand in the empty picture.
    if (!GetParam().Everywhere) arguments << "--background";
    ASSERT_EQ(Run(arguments), kExitSuccess) << FErr.str();
    const QImage image(frame);
    // The grid fills 320 x 160; its middle lies in the patch.
    EXPECT_EQ(image.pixel(160, 80), kNoDataGrey);
    int drawn = 0;  // pixels coloured by the background or dark
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 320; ++x) drawn += image.pixel(x, y) != kNoDataGrey ? 1 : 0;
    // A streamline frame without any streamline says so in its middle.
    const bool notice = GetParam().Everywhere && QLatin1String(GetParam().Mode) == QLatin1String("euler");
    int outsideTheMiddle = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 320; ++x)
            outsideTheMiddle += image.pixel(x, y) != kNoDataGrey && (std::abs(x - 160) > 120 || std::abs(y - 100) > 14);
    if (GetParam().Everywhere) {
        EXPECT_EQ(outsideTheMiddle, 0);
        EXPECT_EQ(drawn > 100, notice) << drawn;
    } else
        EXPECT_GT(drawn, 320 * 160 / 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, NoDataRenderTest,
                         ::testing::Values(TNoDataRenderRow{"ArrowsPatch", "arrows", false},
                                           TNoDataRenderRow{"RungeKuttaPatch", "rk", false},
                                           TNoDataRenderRow{"ArrowsEverywhere", "arrows", true},
                                           TNoDataRenderRow{"EulerEverywhere", "euler", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TCaptureRow {
    const char* Name;
    QStringList Options;
    // The folder's expected contents in sorted order, because the test sorts the names it finds
    // before comparing.
    std::vector<std::string> Files;
};

class CaptureCommandTest : public BatchCommandTest,
                           public ::testing::WithParamInterface<TCaptureRow> {};

TEST_P(CaptureCommandTest, WritesOneFramePerTimestep) {
    const QString folder = File("frames");
    ASSERT_EQ(
        Run(QStringList{"capture", Grid(), "-o", folder, "--size", "160x120"} + GetParam().Options),
        kExitSuccess)
        << FErr.str();
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(FFolder.File("frames")))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    // Compares the complete listing, so a frame too many, a missing one or a leftover temporary
    // file all fail the test.
    EXPECT_EQ(written, GetParam().Files);
    for (const std::string& name : written)
        EXPECT_EQ(QImage(File("frames/" + name)).size(), QSize(160, 120));
    // Each step starts with a carriage return and overwrites the one before on a terminal. A
    // single newline follows the last frame.
    EXPECT_EQ(FErr.str(), "\rWriting frame 1 of 3\rWriting frame 2 of 3\rWriting frame 3 of 3\n");
}

// Frames are numbered from 00 with two digits and are bitmaps unless --png is given. The seed
// 20,20 lies within the 160x120 window the test asks for.
INSTANTIATE_TEST_SUITE_P(
    Rows, CaptureCommandTest,
    ::testing::Values(
        TCaptureRow{"Bitmaps", {"--mode", "arrows"}, {"video00.bmp", "video01.bmp", "video02.bmp"}},
        TCaptureRow{"Png", {"--png"}, {"video00.png", "video01.png", "video02.png"}},
        TCaptureRow{"Seeded",
                    {"--mode", "euler", "--seed", "20,20"},
                    {"video00.bmp", "video01.bmp", "video02.bmp"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BatchCommandTest, CapturedFramesMatchRenderedOnes) {
    // The arrow plot uses no random seed, so a capture frame and a render of
    // the same timestep agree pixel for pixel.
    ASSERT_EQ(Run({"capture", Grid(), "-o", File("frames"), "--mode", "arrows", "--background"}),
              kExitSuccess);
    // Timestep 0 is the one capture writes as video00. Both runs use the default size and the
    // bitmap format, so neither scaling nor the file type can cause a difference.
    ASSERT_EQ(Run({"render", Grid(), "-o", File("one.bmp"), "--mode", "arrows", "--background",
                   "--timestep", "0"}),
              kExitSuccess);
    EXPECT_EQ(QImage(File("frames/video00.bmp")), QImage(File("one.bmp")));
}

TEST_F(BatchCommandTest, CaptureWithoutTimestepsIsAnError) {
    TFieldOptions options;
    options.Timesteps = 0;
    const std::string grid = WriteDataSet(options, FFolder.File("bare"));
    EXPECT_EQ(Run({"capture", FromFileName(grid), "-o", File("frames")}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: No timestep files found for " + grid + "\n");
}

TEST_F(BatchCommandTest, CaptureFailureEndsTheProgressLineBeforeItsMessage) {
    const std::string broken = FFolder.File("gyre0001.dat");
    WriteFile(broken, "short");
    EXPECT_EQ(Run({"capture", Grid(), "-o", File("frames")}), kExitFailure);
    EXPECT_EQ(FErr.str(), "\rWriting frame 1 of 3\rWriting frame 2 of 3\n"
                          "quorvel: Dataset File " + broken + " has wrong size!\n");
    // The frame before the broken timestep is complete; of the frame after
    // it, made beside it, not even a temporary file is left.
    EXPECT_EQ(SortedNamesIn(FFolder.File("frames")), std::vector<std::string>{"video00.bmp"});
}

// Arrows of variable length follow the timesteps in order, and a coherent
// animation composes one frame after the other: their timesteps are loaded
// ahead of their frames, and a broken one still ends the capture after the
// frames before it.
struct TInOrderRow {
    const char* Name;
    QStringList Options;
};

class CaptureInOrderTest : public BatchCommandTest, public ::testing::WithParamInterface<TInOrderRow> {};

TEST_P(CaptureInOrderTest, StopsAtABrokenTimestep) {
    const std::string broken = FFolder.File("gyre0001.dat");
    WriteFile(broken, "short");
    EXPECT_EQ(Run(QStringList{"capture", Grid(), "-o", File("frames")} + GetParam().Options), kExitFailure);
    EXPECT_EQ(FErr.str(), "\rWriting frame 1 of 3\n"
                          "quorvel: Dataset File " + broken + " has wrong size!\n");
    EXPECT_EQ(SortedNamesIn(FFolder.File("frames")), std::vector<std::string>{"video00.bmp"});
}

INSTANTIATE_TEST_SUITE_P(Rows, CaptureInOrderTest,
                         ::testing::Values(TInOrderRow{"Arrows", {"--mode", "arrows"}},
                                           TInOrderRow{"Coherent", {"--mode", "rk", "--coherent"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BatchCommandTest, CaptureNamesHigherFramesOfAnEarlierCaptureAndKeepsThem) {
    std::filesystem::create_directory(FFolder.File("frames"));
    // This capture writes 00 to 02, so video03 and video11 are the two frames beyond it.
    // video02.bmp has a number of its own and is not counted, video05.png is of the other format,
    // and notes.bmp is not named like a frame.
    for (const char* name : {"video03.bmp", "video11.bmp", "video02.bmp", "video05.png", "notes.bmp"})
        WriteFile(FFolder.File(std::string("frames/") + name), "old");
    ASSERT_EQ(Run({"capture", Grid(), "-o", File("frames"), "--size", "80x60"}), kExitSuccess)
        << FErr.str();
    // The leftovers cause a warning after the finished progress line, not a failure: the exit code
    // is still success. The message gives the lowest and the highest of the names found.
    EXPECT_EQ(FErr.str(), "\rWriting frame 1 of 3\rWriting frame 2 of 3\rWriting frame 3 of 3\n"
                          "quorvel: warning: " + FFolder.File("frames") +
                          " also holds 2 frame(s) of an earlier capture (video03.bmp to "
                          "video11.bmp) beyond the 3 of this one; they were left as they are.\n");
    EXPECT_TRUE(std::filesystem::exists(FFolder.File("frames/video11.bmp")));
}

TEST_F(BatchCommandTest, StepFarBeyondTheTracingDistanceIsWarnedAbout) {
    ASSERT_EQ(Run({"render", Grid(), "-o", File("f.png"), "--mode", "euler", "--size", "80x60",
                   "--dsep", "0.05", "--dtest", "0.5", "--dt", "0.2"}),
              kExitSuccess);
    // The expected text comes from DtWarning itself, called with the same dt, dsep and dtest as
    // the command line, so its wording is not repeated here. It must return a value for these
    // numbers, as the result is dereferenced.
    EXPECT_EQ(FErr.str(), "quorvel: warning: " + *DtWarning(0.2f, 0.05f, 0.5f) + "\n");
    // Not in a mode without streamlines.
    ASSERT_EQ(Run({"render", Grid(), "-o", File("f.png"), "--mode", "arrows", "--size", "80x60",
                   "--dsep", "0.05", "--dt", "0.2"}),
              kExitSuccess);
    EXPECT_EQ(FErr.str(), "");
}

// The bytes of every file in folder, by name.
std::map<std::string, std::string> ContentsOf(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        contents[entry.path().filename().string()] = std::string(
            std::istreambuf_iterator<char>(std::ifstream(entry.path(), std::ios::binary).rdbuf()), {});
    return contents;
}

struct TParallelRow {
    const char* Name;
    QStringList Options;
    bool Export = false;  // the streamlines too, beside the frames
};

class ParallelCaptureTest : public BatchCommandTest, public ::testing::WithParamInterface<TParallelRow> {};

// Frames are functions of their requests: composed three at once they are
// the very files that one job at a time writes.
TEST_P(ParallelCaptureTest, WritesTheFilesOfOneJob) {
    const auto capture = [&](const char* folder, const char* jobs) {
        QStringList arguments = QStringList{"capture", Grid(), "-o", File(folder), "--jobs", jobs, "--size",
                                            "160x120"} + GetParam().Options;
        if (GetParam().Export) arguments << "--export-streamlines" << File(std::string(folder) + "/lines.csv");
        return Run(arguments);
    };
    ASSERT_EQ(capture("one", "1"), kExitSuccess) << FErr.str();
    ASSERT_EQ(capture("three", "3"), kExitSuccess) << FErr.str();
    const auto one = ContentsOf(FFolder.File("one"));
    EXPECT_EQ(ContentsOf(FFolder.File("three")), one);
    EXPECT_GE(one.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ParallelCaptureTest,
    ::testing::Values(TParallelRow{"RungeKuttaExported", {"--mode", "rk"}, true},
                      TParallelRow{"EulerFilled", {"--mode", "euler", "--fill", "--background"}},
                      TParallelRow{"RungeKuttaPng", {"--mode", "rk", "--background", "--png"}},
                      TParallelRow{"ArrowsHeldScale", {"--mode", "arrows", "--background", "--hold-scale"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// One job reads each timestep into the array of the timestep before: every
// frame is still the one a run of its timestep alone writes.
TEST_F(BatchCommandTest, EachFrameOfOneJobIsTheFrameOfItsTimestepAlone) {
    const QStringList view{"--size", "160x120", "--mode", "rk", "--background"};
    ASSERT_EQ(Run(QStringList{"capture", Grid(), "-o", File("frames"), "--jobs", "1"} + view), kExitSuccess)
        << FErr.str();
    std::vector<QImage> frames;
    for (const char* timestep : {"0", "1", "2"}) {
        const QString alone = File(std::string("alone") + timestep + ".bmp");
        ASSERT_EQ(Run(QStringList{"render", Grid(), "-o", alone, "--timestep", timestep} + view), kExitSuccess)
            << FErr.str();
        frames.emplace_back(File(std::string("frames/video0") + timestep + ".bmp"));
        EXPECT_EQ(frames.back(), QImage(alone)) << timestep;
    }
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
}

// A span writes only its frames, named by their timestep and drawn as the
// whole capture draws them, also where a frame depends on the timesteps
// before it (the held scale, the arrows' largest velocity).
TEST_F(BatchCommandTest, ASpanWritesTheWholeCapturesFramesOfItsTimesteps) {
    const QStringList view{"--size", "160x120", "--mode", "arrows", "--background", "--hold-scale", "--png"};
    ASSERT_EQ(Run(QStringList{"capture", Grid(), "-o", File("all")} + view), kExitSuccess) << FErr.str();
    ASSERT_EQ(Run(QStringList{"capture", Grid(), "-o", File("task"), "--timesteps", "1:3"} + view), kExitSuccess)
        << FErr.str();
    EXPECT_EQ(FErr.str(), "\rWriting frame 1 of 2\rWriting frame 2 of 2\n");
    auto all = ContentsOf(FFolder.File("all"));
    all.erase("video00.png");
    EXPECT_EQ(ContentsOf(FFolder.File("task")), all);
}

TEST_F(BatchCommandTest, ASpanBeyondTheTimestepsIsAnError) {
    EXPECT_EQ(Run({"capture", Grid(), "-o", File("frames"), "--timesteps", "2:4"}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: --timesteps 2:4 reaches beyond the 3 timestep files of " + FGrid + "\n");
    EXPECT_FALSE(std::filesystem::exists(FFolder.File("frames/video02.bmp")));
}

// The rows of an exported CSV table after its header, and the header.
std::vector<std::string> CsvLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int DarkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
    return dark;
}

// The gyre's timesteps are 0.1 apart: the pathline of timestep 2 runs from
// t = 0 to t = 0.2, each exported sample with its time.
TEST_F(BatchCommandTest, PathlinesAreDrawnAndExportedWithTheirTimes) {
    const QString lines = File("path.csv");
    ASSERT_EQ(Run({"render", Grid(), "-o", File("path.png"), "--size", "160x120", "--mode", "pathlines",
                   "--seed-at", "0.5,0.5", "--seed-at", "1.5,0.25", "--timestep", "2", "--export-streamlines",
                   lines}),
              kExitSuccess)
        << FErr.str();
    const std::vector<std::string> rows = CsvLines(FFolder.File("path.csv"));
    ASSERT_GT(rows.size(), 3u);
    EXPECT_EQ(rows.front(), "line,sample,x,y,status,t");
    EXPECT_EQ(rows[1], "0,0,0.5,0.5,running,0");
    EXPECT_EQ(rows.back().substr(0, 2), "1,");
    EXPECT_NEAR(std::stod(rows.back().substr(rows.back().rfind(',') + 1)), 0.2, 1e-6);
    EXPECT_GT(DarkPixels(QImage(File("path.png"))), 0);
}

TEST_F(BatchCommandTest, FramesUpToTheReleaseShowOnlyTheSeeds) {
    const QStringList view{"--size", "160x120", "--mode", "streaklines", "--rake", "0.2,0.2,1.8,0.8,5",
                           "--from-timestep", "1"};
    ASSERT_EQ(Run(QStringList{"capture", Grid(), "-o", File("frames")} + view), kExitSuccess) << FErr.str();
    // Before the release and at it, the seeds' rings alone; then the lines.
    const int rings = DarkPixels(QImage(File("frames/video00.bmp")));
    EXPECT_GT(rings, 0);
    EXPECT_EQ(DarkPixels(QImage(File("frames/video01.bmp"))), rings);
    EXPECT_GT(DarkPixels(QImage(File("frames/video02.bmp"))), rings);
    EXPECT_EQ(Run(QStringList{"capture", Grid(), "-o", File("late"), "--mode", "pathlines", "--seed-at", "1,0.5",
                              "--from-timestep", "3"}),
              kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: --from-timestep 3: " + FGrid + " has 3 timestep files\n");
}

}  // namespace
