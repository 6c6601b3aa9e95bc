// The command line: argument parsing, and render and capture writing the
// frames of a headless visualisation window.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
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
        << command.GridFile.toStdString() << "\noutput " << command.Output.toStdString()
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
    return out.str();
}

TCommandLine Command(TCommandKind kind, const char* grid = "", const char* output = "") {
    TCommandLine command;
    command.Command = kind;
    command.GridFile = QString::fromUtf8(grid);
    command.Output = QString::fromUtf8(output);
    return command;
}

struct TParseRow {
    const char* Name;
    QStringList Arguments;
    std::function<TCommandLine()> Expected;
};

class ParseGoodTest : public ::testing::TestWithParam<TParseRow> {};

TEST_P(ParseGoodTest, Parses) {
    EXPECT_EQ(Describe(ParseCommandLine(GetParam().Arguments)), Describe(GetParam().Expected()));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ParseGoodTest,
    ::testing::Values(
        TParseRow{"NoArguments", {}, [] { return Command(TCommandKind::Interactive); }},
        TParseRow{
            "GridFile", {"a.gri"}, [] { return Command(TCommandKind::Interactive, "a.gri"); }},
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
    const char* Message;
};

class ParseBadTest : public ::testing::TestWithParam<TRefuseRow> {};

TEST_P(ParseBadTest, IsRefusedWithItsReason) {
    try {
        const TCommandLine command = ParseCommandLine(GetParam().Arguments);
        FAIL() << "accepted:\n" << Describe(command);
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ParseBadTest,
    ::testing::Values(
        TRefuseRow{"UnknownOption", {"--bogus"}, "Unknown option \"--bogus\""},
        TRefuseRow{"TwoGridFiles", {"a.gri", "b.gri"}, "Unexpected argument \"b.gri\""},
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
                   "--mode needs grid, arrows, euler or rk, not \"lines\""},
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
        TRefuseRow{"SecondGridFileAfterEndOfOptions",
                   {"a.gri", "--", "b.gri"},
                   "Unexpected argument \"b.gri\""},
        TRefuseRow{"FieldZero",
                   {"render", "a.gri", "-o", "f.png", "--field", "0"},
                   "--field needs the number of an additional field (1, 2, ...) or speed, not "
                   "\"0\""},
        TRefuseRow{"YUpWithValue",
                   {"render", "a.gri", "-o", "f.png", "--y-up=1"},
                   "--y-up takes no value"},
        TRefuseRow{"ExportWithoutStreamlines",
                   {"render", "a.gri", "-o", "f.png", "--export-streamlines", "l.csv"},
                   "--export-streamlines needs --mode euler or --mode rk"},
        TRefuseRow{"ExportToUnknownFormat",
                   {"capture", "a.gri", "-o", "frames", "--mode", "rk", "--export-streamlines", "l.txt"},
                   "Cannot export streamlines to \"l.txt\": the file name must end in .csv (a table) "
                   "or .vtk (VTK polydata)"},
        TRefuseRow{"ExportWithoutFile",
                   {"render", "a.gri", "-o", "f.png", "--mode", "rk", "--export-streamlines"},
                   "--export-streamlines needs a value"}),
    [](const auto& info) { return std::string(info.param.Name); });

constexpr QRgb kNoDataGrey = 0xFF969696;  // blue, green and red 150
constexpr QRgb kWhite = 0xFFFFFFFF;

class BatchCommandTest : public TBatchCommandFixture {};

TEST_F(BatchCommandTest, HelpAndVersionGoToStandardOutput) {
    EXPECT_EQ(Run({"--help"}), kExitSuccess);
    EXPECT_EQ(FOut.str(), UsageText().toStdString());
    EXPECT_TRUE(FErr.str().empty());
    EXPECT_EQ(Run({"--version"}), kExitSuccess);
    EXPECT_EQ(FOut.str(), std::string("quorvel ") + kQuorvelVersion + "\n");
}

struct TModePixelRow {
    const char* Name;
    const char* Mode;
    QRgb OutsideGrid;
};

class RenderModeTest : public BatchCommandTest,
                       public ::testing::WithParamInterface<TModePixelRow> {};

TEST_P(RenderModeTest, WritesTheFrameOfTheRequestedSize) {
    const QString frame = File("frame.png");
    ASSERT_EQ(Run({"render", Grid(), "-o", frame, "--size", "320x200", "--mode",
                   QString::fromLatin1(GetParam().Mode)}),
              kExitSuccess)
        << FErr.str();
    const QImage image(frame);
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
    // The grid is twice as wide as high and fills the width: its last column
    // lies on pixel column 614, just beyond the frame.
    EXPECT_EQ(black, 23 * 12);
}

TEST_F(BatchCommandTest, SupersampledFrameKeepsTheWindowSize) {
    const QString frame = File("fine.png");
    ASSERT_EQ(Run({"render", Grid(), "-o", frame, "--mode", "arrows", "--supersample", "--size",
                   "200x150"}),
              kExitSuccess)
        << FErr.str();
    EXPECT_EQ(QImage(frame).size(), QSize(200, 150));
}

TEST_F(BatchCommandTest, TimestepsGiveTheirOwnFrames) {
    const QStringList common{"--mode", "arrows", "--background", "--size", "300x200"};
    ASSERT_EQ(Run(QStringList{"render", Grid(), "-o", File("t0.png"), "--timestep", "0"} + common),
              kExitSuccess);
    ASSERT_EQ(Run(QStringList{"render", Grid(), "-o", File("t2.png"), "--timestep", "2"} + common),
              kExitSuccess);
    EXPECT_NE(QImage(File("t0.png")), QImage(File("t2.png")));
}

TEST_F(BatchCommandTest, SeededStreamlineFrameIsWritten) {
    const QString frame = File("seeded.png");
    ASSERT_EQ(Run({"render", Grid(), "-o", frame, "--mode", "rk", "--seed", "100,50", "--glyphs"}),
              kExitSuccess)
        << FErr.str();
    EXPECT_EQ(QImage(frame).size(), QSize(614, 518));
}

TEST(ParseViewOptions, TheViewChoicesAreTaken) {
    const TCommandLine speed =
        ParseCommandLine({"capture", "a.gri", "-o", "out", "--field", "speed", "--hold-scale",
                          "--fill", "--y-up", "--stamp-time", "--smooth"});
    EXPECT_EQ(speed.View.Field, kSpeedField);
    EXPECT_TRUE(speed.View.HoldScale);
    EXPECT_TRUE(speed.View.Fill);
    EXPECT_TRUE(speed.View.YUp);
    EXPECT_TRUE(speed.View.StampTime);
    EXPECT_TRUE(speed.View.Smooth);
    const TCommandLine second = ParseCommandLine({"render", "a.gri", "-o", "f.png", "--field=2"});
    EXPECT_EQ(second.View.Field, 2);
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
    // Row 2 lies in the grid's first cell row, above every arrow.
    const QImage blocky(File("blocky.png"));
    const QImage smooth(File("smooth.png"));
    EXPECT_LE(coloursAlongRow(blocky, 2), 25);
    EXPECT_GT(coloursAlongRow(smooth, 2), 60);
}

TEST_F(BatchCommandTest, AFieldTheDataSetLacksIsAnError) {
    EXPECT_EQ(Run({"render", Grid(), "-o", File("f.png"), "--field", "2"}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: --field 2: the data set has 1 additional field\n");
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
    // The grid is 2 : 1 and fills the width, 150 pixels high: the dots of
    // y-up are those of y-down mirrored about that height.
    int compared = 0;
    for (int y = 1; y < 150; ++y)
        for (int x = 0; x < 300; ++x)
            if (down.pixel(x, y) == 0xFF000000) {
                EXPECT_EQ(up.pixel(x, 150 - y), 0xFF000000u) << x << ", " << y;
                ++compared;
            }
    EXPECT_GT(compared, 0);
}

TEST_F(BatchCommandTest, MissingTimestepIsAnError) {
    EXPECT_EQ(Run({"render", Grid(), "-o", File("f.png"), "--timestep", "3"}), kExitFailure);
    EXPECT_EQ(FErr.str(),
              "quorvel: Timestep 3 does not exist: " + FGrid + " has 3 timestep files\n");
    EXPECT_FALSE(std::filesystem::exists(FFolder.File("f.png")));
}

TEST_F(BatchCommandTest, BadGridFileIsAnError) {
    WriteFile(FFolder.File("bad.gri"), std::string(64, 'x'));
    EXPECT_EQ(Run({"render", File("bad.gri"), "-o", File("f.png")}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: No correct header found!\n");
}

TEST_F(BatchCommandTest, UnwritableFrameIsAnError) {
    const QString frame = File("missing/f.png");
    EXPECT_EQ(Run({"render", Grid(), "-o", frame}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: Cannot write file \"" + frame.toStdString() +
                              "\": no such file or directory\n");
}

TEST_F(BatchCommandTest, GridWithoutTimestepsRendersTheGridAlone) {
    TFieldOptions options;
    options.Timesteps = 0;
    const std::string grid = WriteDataSet(options, FFolder.File("bare"));
    const QString frame = File("bare.png");
    ASSERT_EQ(Run({"render", FromFileName(grid), "-o", frame, "--mode", "arrows"}), kExitSuccess)
        << FErr.str();
    EXPECT_EQ(QImage(frame).pixel(10, 10), kNoDataGrey);  // no data anywhere
}

// An interrupt requested (as Ctrl-C does) for as long as it lives.
class TInterruptRequest {
public:
    TInterruptRequest() { RequestBatchInterrupt(); }
    ~TInterruptRequest() { ClearBatchInterrupt(); }
    TInterruptRequest(const TInterruptRequest&) = delete;
    TInterruptRequest& operator=(const TInterruptRequest&) = delete;
};

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(BatchCommandTest, InterruptedRenderLeavesNoFile) {
    const std::vector<std::string> before = FilesIn(FFolder.Path().string());
    const QString frame = File("f.png");
    {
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
    EXPECT_EQ(FErr.str(), "\rWriting frame 1 of 3\n"
                          "quorvel: Interrupted: 0 of 3 frames written to " +
                              folder.toStdString() + "\n");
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
    if (GetParam().Everywhere)
        EXPECT_EQ(drawn, 0);
    else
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
    EXPECT_EQ(written, GetParam().Files);
    for (const std::string& name : written)
        EXPECT_EQ(QImage(File("frames/" + name)).size(), QSize(160, 120));
    EXPECT_EQ(FErr.str(), "\rWriting frame 1 of 3\rWriting frame 2 of 3\rWriting frame 3 of 3\n");
}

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
    // The frame before the broken timestep is complete.
    EXPECT_TRUE(std::filesystem::exists(FFolder.File("frames/video00.bmp")));
    EXPECT_FALSE(std::filesystem::exists(FFolder.File("frames/video01.bmp")));
}

TEST_F(BatchCommandTest, CaptureNamesHigherFramesOfAnEarlierCaptureAndKeepsThem) {
    std::filesystem::create_directory(FFolder.File("frames"));
    for (const char* name : {"video03.bmp", "video11.bmp", "video02.bmp", "video05.png", "notes.bmp"})
        WriteFile(FFolder.File(std::string("frames/") + name), "old");
    ASSERT_EQ(Run({"capture", Grid(), "-o", File("frames"), "--size", "80x60"}), kExitSuccess)
        << FErr.str();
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
    EXPECT_EQ(FErr.str(), "quorvel: warning: " + *DtWarning(0.2f, 0.05f, 0.5f) + "\n");
    // Not in a mode without streamlines.
    ASSERT_EQ(Run({"render", Grid(), "-o", File("f.png"), "--mode", "arrows", "--size", "80x60",
                   "--dsep", "0.05", "--dt", "0.2"}),
              kExitSuccess);
    EXPECT_EQ(FErr.str(), "");
}

}  // namespace
