// Exporting the streamlines a view drew: the window keeps the placement of
// its last frame, File > Export Streamlines… writes it, and render and
// capture write it with --export-streamlines; every file reads back as the
// engine's samples, and drawing what was read back gives the frame again.

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPen>
#include <QSlider>
#include <QStatusBar>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/dataset/test_files.h"
#include "tests/ui/batch_fixture.h"
#include "tests/ui/shell_fixture.h"
#include "tests/ui/visform_fixture.h"
#include "tests/view/streamline_files.h"
#include "tools/fields.h"
#include "ui/commandline.h"
#include "ui/filenames.h"
#include "render/frame.h"
#include "render/framerenderer.h"
#include "render/streamlinedisplay.h"
#include "ui/streamlinefile.h"
#include "ui/visform.h"
#include "view/streamlineexport.h"

namespace {

using namespace streamline_files;

// Binary mode keeps line ends as they were written. A file that cannot be opened gives an empty
// string and no error, so a test has to check the content or the file's existence.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The VTK files carry the trace status as a number, the CSV files as its name; this is the VTK
// form.
std::string StatusNumber(TTraceStatus status) { return std::to_string(static_cast<int>(status)); }

// Whatever does not end in .vtk is parsed as CSV, so pass only paths with one of the two endings.
TReadLines ReadBack(const std::string& path) {
    const std::string text = ReadText(path);
    return path.ends_with(".vtk") ? ReadVtk(text) : ReadCsv(text);
}

// Only the ending of path is looked at and nothing is opened, so a bare file name will do. The
// status text is chosen to match what the parser for that ending returns.
TReadLines ExpectedIn(const std::string& path, const TIntegrator& engine) {
    return path.ends_with(".vtk") ? Expected(engine, StatusNumber) : Expected(engine, TraceStatusName);
}

// A window over a small double gyre.
std::unique_ptr<TQuorvelForm> GyreForm() {
    TFieldOptions options;
    options.DimX = 32;
    options.DimY = 16;
    options.Timesteps = 1;
    const TFieldData field = LoadField(options, 0);
    auto form = visform_test::MakeForm(QSize(400, 300));
    form->SetGrid(field.Grid);
    form->UpdateDataSet(field.Data);
    return form;
}

// The parameter is the file ending without its dot; it also serves as the test's name.
class WindowExport : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowExport, DrawingTheFileGivesTheFrameAgain) {
    TScratchFolder folder;
    const auto form = GyreForm();
    form->RungeKuttaIntegration1Click();
    const QImage frame = form->ComposeRawFrame();
    const std::shared_ptr<const TIntegrator> placed = form->Model().PlacedStreamlines();
    ASSERT_NE(placed, nullptr);
    ASSERT_GT(placed->StreamlineCount(), 5u);

    const std::string path = folder.File(std::string("lines.") + GetParam());
    SaveStreamlines(*placed, FromFileName(path));
    const TReadLines read = ReadBack(path);
    EXPECT_EQ(read, ExpectedIn(path, *placed));

    // The background, then the streamlines as read back, drawn as the
    // renderer draws a frame without supersampling.
    QImage redrawn = NewFrame(frame.size());
    form->DrawBackground(redrawn);
    QPainter canvas(&redrawn);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const QColor colour = ColorToQColor(form->Model().Settings().StreamlineColor);
    canvas.setPen(QPen(colour, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const auto& line : read) {
        std::vector<TStreamSample> samples;
        for (const TReadSample& s : line) samples.push_back({0, 0, Vector2(s.X, s.Y), {}, tsRunning});
        DrawStreamline(canvas, form->Model().GridToFrame(), samples, false, form->Model().Settings().GlyphSize);
    }
    canvas.end();
    EXPECT_EQ(redrawn, frame);
}

INSTANTIATE_TEST_SUITE_P(Formats, WindowExport, ::testing::Values("csv", "vtk"),
                         [](const auto& info) { return std::string(info.param); });

TEST(WindowExport, EveryFrameKeepsItsOwnPlacementAndOtherModesNone) {
    const auto form = GyreForm();
    form->EulerIntegration1Click();
    form->ComposeFrame();
    const std::shared_ptr<const TIntegrator> first = form->Model().PlacedStreamlines();
    ASSERT_NE(first, nullptr);
    form->ComposeFrame();
    EXPECT_NE(form->Model().PlacedStreamlines(), first);  // a new seed, a new placement
    form->ArrowPlot1Click();
    form->ComposeFrame();
    EXPECT_EQ(form->Model().PlacedStreamlines(), nullptr);
}

// The number goes before the last dot of the file name, so dots in a folder or earlier in the name
// do not count. It is padded to two digits and grows beyond them: 3 gives 03, 123 stays 123.
TEST(StreamlineFileNames, CaptureFramesNumberTheirFiles) {
    EXPECT_EQ(NumberedStreamlineFile(QStringLiteral("lines.csv"), 3), QStringLiteral("lines03.csv"));
    EXPECT_EQ(NumberedStreamlineFile(QStringLiteral("out.d/run.vtk"), 12), QStringLiteral("out.d/run12.vtk"));
    EXPECT_EQ(NumberedStreamlineFile(QStringLiteral("/a/b.c.csv"), 123), QStringLiteral("/a/b.c123.csv"));
}

// ---------------------------------------------------------------- main window

class ExportMenuTest : public shell_test::ShellTest {
protected:
    void SetUp() override {
        Open(WriteSet("gyre", shell_test::SmallField(1)));
        ASSERT_EQ(FForm.ChildForms().size(), 1);
        FView = FForm.ChildForms().front();
        FForm.SetExportFileChooser([this](QWidget*) {
            ++FAsked;
            return FromFileName(FChosen);
        });
    }

    TQuorvelForm* FView = nullptr;
    // Left empty, it plays the part of a cancelled file dialog.
    std::string FChosen;
    // Tells an export refused before any file was asked for (0) from one cancelled in the dialog
    // (1).
    int FAsked = 0;
};

TEST_F(ExportMenuTest, NeedsAWindowThatShowsStreamlines) {
    shell_test::TMessageLog log;
    FChosen = Path("lines.csv");
    shell_test::Control<QAction>(FForm, "ExportStreamlines1")->trigger();
    EXPECT_EQ(log.Messages(),
              QStringList{"Export Streamlines writes the streamlines of the active window: choose "
                          "Euler Integration or Runge Kutta Integration in its Visualisation menu "
                          "first."});
    EXPECT_EQ(FAsked, 0);
    EXPECT_FALSE(std::filesystem::exists(FChosen));
}

TEST_F(ExportMenuTest, WritesTheActiveWindowsStreamlines) {
    shell_test::TMessageLog log;
    FView->RungeKuttaIntegration1Click();
    const std::shared_ptr<const TIntegrator> placed = FView->Model().PlacedStreamlines();
    ASSERT_NE(placed, nullptr);
    for (const char* name : {"lines.csv", "lines.vtk"}) {
        FChosen = Path(name);
        shell_test::Control<QAction>(FForm, "ExportStreamlines1")->trigger();
        EXPECT_EQ(ReadBack(FChosen), ExpectedIn(FChosen, *placed)) << name;
        EXPECT_EQ(FForm.statusBar()->currentMessage(), StreamlinesWrittenMessage(*placed, FromFileName(FChosen)));
    }
    EXPECT_TRUE(log.Messages().isEmpty()) << log.Messages().join('\n').toStdString();
}

// The window follows the one track bar; its pathlines carry their times.
class ParticleExportMenuTest : public ExportMenuTest {
protected:
    void SetUp() override {
        Open(WriteSet("gyre", shell_test::SmallField(3)));
        ASSERT_EQ(FForm.ChildForms().size(), 1);
        FView = FForm.ChildForms().front();
        FForm.SetExportFileChooser([this](QWidget*) { return FromFileName(FChosen); });
    }
};

TEST_F(ParticleExportMenuTest, WritesTheActiveWindowsPathlinesWithTheirTimes) {
    shell_test::TMessageLog log;
    FView->Pathlines1Click();
    FView->AddParticleSeed(FView->width() / 2, FView->height() / 2);
    shell_test::Control<QSlider>(FForm, "Timebar")->setValue(2);
    const std::shared_ptr<const TTimedLines> traced = FView->Model().PlacedTimedLines();
    ASSERT_NE(traced, nullptr);
    ASSERT_EQ(traced->Lines.size(), 1u);
    FChosen = Path("path.csv");
    shell_test::Control<QAction>(FForm, "ExportStreamlines1")->trigger();
    EXPECT_TRUE(log.Messages().isEmpty()) << log.Messages().join('\n').toStdString();
    const std::string text = ReadText(FChosen);
    EXPECT_TRUE(text.starts_with("line,sample,x,y,status,t\n0,0,")) << text.substr(0, 80);
    EXPECT_EQ(FForm.statusBar()->currentMessage(),
              QStringLiteral("1 lines (%1 samples) written to %2")
                  .arg(traced->Lines[0].size())
                  .arg(FromFileName(FChosen)));
}

TEST_F(ExportMenuTest, RefusesAnUnknownFormatAndWritesNothing) {
    shell_test::TMessageLog log;
    FView->EulerIntegration1Click();
    FChosen = Path("lines.txt");
    shell_test::Control<QAction>(FForm, "ExportStreamlines1")->trigger();
    EXPECT_EQ(log.Messages(), QStringList{QStringLiteral("Cannot export streamlines to \"") + FromFileName(FChosen) +
                                          "\": the file name must end in .csv (a table) or .vtk (VTK polydata)"});
    EXPECT_FALSE(std::filesystem::exists(FChosen));
}

TEST_F(ExportMenuTest, CancelWritesNothing) {
    FView->EulerIntegration1Click();
    FChosen.clear();
    shell_test::TMessageLog log;
    shell_test::Control<QAction>(FForm, "ExportStreamlines1")->trigger();
    EXPECT_EQ(FAsked, 1);
    EXPECT_TRUE(log.Messages().isEmpty());
}

// ---------------------------------------------------------------- command line

class ExportCommandTest : public TBatchCommandFixture {};

TEST_F(ExportCommandTest, RenderWritesTheSamplesOfItsFrame) {
    const QStringList view{"--mode", "rk", "--size", "320x200", "--seed", "150,90"};
    for (const char* name : {"lines.csv", "lines.vtk"}) {
        ASSERT_EQ(Run(QStringList{"render", FromFileName(FGrid), "-o", File("frame.png"), "--export-streamlines",
                                  File(name)} +
                      view),
                  kExitSuccess)
            << FErr.str();
        // The same frame composed here: a Ctrl-click seed places the same streamlines.
        const TCommandLine command = ParseCommandLine(QStringList{"render", "g.gri", "-o", "f.png"} + view);
        const TGridData grid = LoadGrid(FGrid, false, false);
        TFrameRequest request = ViewRequest(grid, command.View);
        request.Data = LoadDataSet(shell_test::TimestepPath(FGrid, 0), grid, false, false);
        const TFrameCaches caches{.Placed = std::make_shared<TPlacedStreamlines>()};
        EXPECT_EQ(TFrameRenderer(request, caches).Compose(),
                  QImage(File("frame.png")).convertToFormat(QImage::Format_BGR888));
        const std::shared_ptr<const TIntegrator> placed = caches.Placed->Last();
        ASSERT_NE(placed, nullptr);
        EXPECT_GT(placed->StreamlineCount(), 5u);
        EXPECT_EQ(ReadBack(FFolder.File(name)), ExpectedIn(name, *placed)) << name;
    }
}

TEST_F(ExportCommandTest, CaptureWritesOneFilePerFrame) {
    ASSERT_EQ(Run({"capture", FromFileName(FGrid), "-o", File("frames"), "--size", "160x100", "--mode", "euler",
                   "--export-streamlines", File("out/lines.vtk")}),
              kExitFailure);  // the folder of the streamline files must exist
    // The same command with the file in an existing folder succeeds, so the missing folder alone
    // made the first one fail.
    ASSERT_EQ(Run({"capture", FromFileName(FGrid), "-o", File("frames"), "--size", "160x100", "--mode", "euler",
                   "--export-streamlines", File("lines.vtk")}),
              kExitSuccess)
        << FErr.str();
    // The names run from lines00.vtk to lines02.vtk, one for each of the three frames; the check
    // after the loop makes sure that there is no fourth.
    for (int frame = 0; frame < 3; ++frame) {
        const std::string name = FFolder.File("lines0" + std::to_string(frame) + ".vtk");
        ASSERT_TRUE(std::filesystem::exists(name)) << name;
        // An existing file is not enough: it must contain at least one streamline.
        EXPECT_FALSE(ReadVtk(ReadText(name)).empty()) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(FFolder.File("lines03.vtk")));
}

}  // namespace
