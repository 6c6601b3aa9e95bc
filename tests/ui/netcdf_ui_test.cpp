// NetCDF data sets in the viewer: opened through the dialog and by the
// main window's file opening, the velocity asked for when the file leaves
// it open, the track bar stepping through its times, and the command line's
// render, capture and convert.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>

#include <filesystem>
#include <optional>
#include <sstream>

#include "dataset/gridwriter.h"
#include "tests/dataset/geo_fixtures.h"
#include "tests/dataset/netcdf_files.h"
#include "tests/dataset/netcdf_writer.h"
#include "tests/dataset/test_files.h"
#include "tests/ui/shell_fixture.h"
#include "ui/application.h"
#include "ui/commandline.h"
#include "ui/datasourcefile.h"
#include "ui/velocitydialog.h"
#include "ui/visform.h"

namespace {

using shell_test::Control;
using shell_test::ShellTest;
using shell_test::SmallField;
using shell_test::TMessageLog;

// Answers the velocity question with a fixed choice (nullopt: Cancel) and
// keeps what it was asked.
struct TVelocityAnswer {
    std::optional<TNetCDFOptions> Choice;
    int Questions = 0;
    std::size_t PairsOffered = 0;

    // The returned function captures this object, so the object must stay in place for as long as
    // the chooser may be called. Choice is read when the question comes, so a test may set it
    // after the chooser has been installed.
    TVelocityChooser Chooser() {
        return [this](QWidget*, const QString&, const TNetCDFContents& contents, const TNetCDFOptions&) {
            ++Questions;
            // Only the count is kept, because contents is a reference that need not outlive the
            // call.
            PairsOffered = contents.Pairs.size();
            return Choice;
        };
    }
};

class NetCDFShellTest : public ShellTest {
protected:
    NetCDFShellTest() { FForm.SetVelocityChooser(FAnswer.Chooser()); }

    float WindowValue(int window, int32_t i, int32_t j, int32_t component) const {
        const TQuorvelForm* form = FForm.ChildForms().at(window);
        return DataValue(form->Model().Grid(), form->Model().Data(), i, j, component);
    }

    TVelocityAnswer FAnswer;
};

TEST_F(NetCDFShellTest, OpensARectilinearFileWithItsTimesteps) {
    Open(NetCDFTestFile("rectilinear"));
    ASSERT_EQ(FForm.ChildForms().size(), 1);
    EXPECT_EQ(FAnswer.Questions, 0);  // one pair, no levels: nothing to ask
    EXPECT_EQ(FForm.Session().TimestepCount(), 3u);
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->maximum(), 2);
    EXPECT_EQ(Control<QLabel>(FForm, "Label1")->text(), "Dimensions: 4 : 3 : 1");
    EXPECT_EQ(Control<QLabel>(FForm, "Label2")->text(), "Additional Data Fields: 2");
    EXPECT_EQ(Control<QLabel>(FForm, "Label4")->text(), "Opened Timesteps: 3");
    EXPECT_EQ(Control<QLabel>(FForm, "Label5")->text(), "Timestep Delta: 6 hours");
    EXPECT_TRUE(FForm.Session().FileList().empty());
    EXPECT_FLOAT_EQ(WindowValue(0, 1, 0, 0), 21);  // timestep 0, southern row
}

// Whatever order the file stores its latitudes in, and whatever a window of
// grid files would start with.
TEST_F(NetCDFShellTest, GeographicDataOpensNorthUpAndSaysHowItWasTurned) {
    SetNewWindowChoices({});
    const std::string path = Path("roms.nc");
    geo_fixture::WriteRotatedRoms(path);
    Open(path);
    ASSERT_EQ(FForm.ChildForms().size(), 1);
    const TQuorvelForm* form = FForm.ChildForms().front();
    EXPECT_TRUE(form->Model().Toggle(TViewToggle::YAxisUp));
    EXPECT_TRUE(form->Model().View().FYUp);
    EXPECT_EQ(Control<QLabel>(FForm, "NotesLabel")->text(), "Velocity turned from the grid's axes to east/north by \"angle\"");

    Open(NetCDFTestFile("curvilinear"));  // x and y without units: not geographic
    EXPECT_FALSE(FForm.ChildForms().back()->Model().View().FYUp);
    EXPECT_EQ(Control<QLabel>(FForm, "NotesLabel")->text(), "");
}

TEST_F(NetCDFShellTest, TrackBarStepsEveryWindowThroughTheTimes) {
    Open(NetCDFTestFile("curvilinear"));
    FForm.NewWindow1Click();
    Control<QSlider>(FForm, "Timebar")->setValue(1);
    for (int window = 0; window < 2; ++window) EXPECT_FLOAT_EQ(WindowValue(window, 2, 1, 0), 112);
    EXPECT_EQ(Control<QLabel>(FForm, "TimeLabel")->text(), "Timestep 1 of 2, 2000-01-01T00:00:30");
    EXPECT_TRUE(FForm.ChildForms()[0]->Model().Data().SameArray(FForm.ChildForms()[1]->Model().Data()));
}

TEST_F(NetCDFShellTest, AmbiguousVelocityIsAskedFor) {
    FAnswer.Choice = Velocity("U10", "V10");
    Open(NetCDFTestFile("wrf"));
    EXPECT_EQ(FAnswer.Questions, 1);
    EXPECT_EQ(FAnswer.PairsOffered, 2u);
    const auto* source = dynamic_cast<const TNetCDFSource*>(FForm.Session().Source().get());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->UName(), "U10");
    EXPECT_FLOAT_EQ(WindowValue(0, 0, 0, 1), 3);  // V10 at timestep 0
}

TEST_F(NetCDFShellTest, CancelledVelocityChoiceOpensNothing) {
    // The velocity question is cancelled; the dialog then stays for the
    // user, who cancels it too.
    ReportFailures([&] { FForm.OpenGridFile(FromFileName(NetCDFTestFile("wrf")), false, false); });
    EXPECT_EQ(FAnswer.Questions, 1);
    EXPECT_EQ(FDialogRuns, 1);
    EXPECT_EQ(FForm.Session().Source(), nullptr);
    EXPECT_TRUE(FForm.ChildForms().isEmpty());
}

TEST_F(NetCDFShellTest, NamedVelocityAndLevelNeedNoQuestion) {
    ReportFailures([&] {
        FForm.OpenGridFile(FromFileName(NetCDFTestFile("wrf")), false, false, Velocity("U", "V", 1));
    });
    EXPECT_EQ(FAnswer.Questions, 0);
    // Levels count from 0, so level 1 is the upper end of what the velocity dialog offers for U in
    // this file.
    EXPECT_FLOAT_EQ(WindowValue(0, 2, 1, 0), 112.5f);  // level 1, timestep 0
}

TEST_F(NetCDFShellTest, UnusableFileLeavesTheEarlierDataSet) {
    Open(NetCDFTestFile("rectilinear"));
    const std::shared_ptr<const TDataSource> earlier = FForm.Session().Source();
    TMessageLog log;
    ReportFailures([&] { FForm.OpenGridFile(FromFileName(NetCDFTestFile("mismatch")), false, false); });
    ASSERT_EQ(log.Messages().size(), 1);
    EXPECT_TRUE(log.Messages()[0].contains(FromFileName(NetCDFTestFile("mismatch"))));
    EXPECT_TRUE(log.Messages()[0].contains("do not match"));
    EXPECT_EQ(FForm.Session().Source(), earlier);
    EXPECT_EQ(Control<QLabel>(FForm, "Label4")->text(), "Opened Timesteps: 3");
    EXPECT_EQ(FForm.ChildForms().size(), 1);
}

TEST_F(NetCDFShellTest, GridFileAfterNetCDFReadsItsOwnFiles) {
    Open(NetCDFTestFile("rectilinear"));
    Open(WriteSet("gyre", SmallField(2)));
    EXPECT_EQ(FForm.Session().TimestepCount(), 2u);
    EXPECT_EQ(FForm.Session().FileList().size(), 2u);
    EXPECT_NE(dynamic_cast<const TFileDataSource*>(FForm.Session().Source().get()), nullptr);
}

// --- the velocity dialog -----------------------------------------------------

TEST(VelocityDialog, StartsFromTheFirstPairAndFollowsTheLevelsOfU) {
    const TNetCDFContents contents = InspectNetCDF(NetCDFTestFile("wrf"));
    TVelocityDialog dialog(QStringLiteral("wrf.nc"), contents, {});
    EXPECT_EQ(dialog.UBox->currentData().toString(), "U");
    EXPECT_EQ(dialog.VBox->currentData().toString(), "V");
    EXPECT_TRUE(dialog.LevelBox->isEnabled());
    EXPECT_EQ(dialog.LevelBox->maximum(), 1);
    dialog.LevelBox->setValue(1);
    EXPECT_EQ(dialog.Choice(), Velocity("U", "V", 1));

    dialog.UBox->setCurrentIndex(dialog.UBox->findData(QStringLiteral("U10")));
    dialog.VBox->setCurrentIndex(dialog.VBox->findData(QStringLiteral("V10")));
    EXPECT_FALSE(dialog.LevelBox->isEnabled());
    EXPECT_EQ(dialog.Choice(), Velocity("U10", "V10"));
}

// A file whose root group holds currents at three depths, stored from the
// bottom up, and whose group "wind" holds a surface wind.
std::string WriteCurrentsAndWind(const TScratchFolder& folder) {
    TNcFileContents contents;
    contents.Dims = {{"depth", 3}, {"lat", 2}, {"lon", 2}};
    contents.Add("depth", {"depth"}, {50, 10, 0.5}, {{"units", "m"}, {"positive", "down"}});
    contents.Add("lat", {"lat"}, {10, 11}, {{"units", "degrees_north"}});
    contents.Add("lon", {"lon"}, {20, 21}, {{"units", "degrees_east"}});
    const std::vector<double> levels(12, 1.0), plane(4, 1.0);
    contents.Add("uo", {"depth", "lat", "lon"}, levels);
    contents.Add("vo", {"depth", "lat", "lon"}, levels);
    contents.Add("u10", {"lat", "lon"}, plane).Group = "wind";
    contents.Add("v10", {"lat", "lon"}, plane).Group = "wind";
    const std::string path = folder.File("groups.nc");
    WriteNetCDF(path, contents);
    return path;
}

TEST(VelocityDialog, ListsTheGroupsAndNamesTheLevels) {
    TScratchFolder folder;
    const std::string path = WriteCurrentsAndWind(folder);
    TVelocityDialog dialog(FromFileName(path), InspectNetCDF(path), {});
    ASSERT_NE(dialog.GroupBox, nullptr);
    ASSERT_EQ(dialog.GroupBox->count(), 2);
    EXPECT_EQ(dialog.GroupBox->itemText(1), "/wind");
    EXPECT_EQ(dialog.GroupBox->currentText(), "/");
    EXPECT_EQ(dialog.UBox->currentData().toString(), "uo");
    EXPECT_EQ(dialog.LevelBox->value(), 2);  // nearest the surface
    EXPECT_EQ(dialog.LevelName->text(), "depth 0.5 m");
    dialog.LevelBox->setValue(0);
    EXPECT_EQ(dialog.LevelName->text(), "depth 50 m");
    TNetCDFOptions currents = Velocity("uo", "vo", 0);
    currents.Group = "/";
    EXPECT_EQ(dialog.Choice(), currents);

    dialog.GroupBox->setCurrentText("/wind");
    EXPECT_EQ(dialog.UBox->currentData().toString(), "u10");
    EXPECT_EQ(dialog.VBox->currentData().toString(), "v10");
    EXPECT_FALSE(dialog.LevelBox->isEnabled());
    TNetCDFOptions wind = Velocity("u10", "v10");
    wind.Group = "/wind";
    EXPECT_EQ(dialog.Choice(), wind);
}

// --- command line ------------------------------------------------------------

struct TNetCDFParseRow {
    const char* Name;
    QStringList Arguments;
    TCommandKind Command;
    TNetCDFOptions Expected;
};

// GoogleTest finds this function through the parameter's namespace and prints the row by its name;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const TNetCDFParseRow& row, std::ostream* out) { *out << row.Name; }

class NetCDFParseTest : public ::testing::TestWithParam<TNetCDFParseRow> {};

TEST_P(NetCDFParseTest, ReadsTheVariableOptions) {
    // Parsing only sorts the arguments, so f.nc is a mere name here and no such file has to exist.
    const TCommandLine command = ParseCommandLine(GetParam().Arguments);
    EXPECT_EQ(command.Command, GetParam().Command);
    EXPECT_EQ(command.GridFile, "f.nc");
    EXPECT_EQ(command.NetCDF, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NetCDFParseTest,
    ::testing::Values(
        TNetCDFParseRow{"Interactive", {"f.nc", "--u", "a", "--v=b"}, TCommandKind::Interactive, Velocity("a", "b")},
        TNetCDFParseRow{"Group",
                        {"render", "f.nc", "-o", "x.png", "--group", "/ocean/surface"},
                        TCommandKind::Render,
                        [] {
                            TNetCDFOptions options;
                            options.Group = "/ocean/surface";
                            return options;
                        }()},
        TNetCDFParseRow{"RenderLevel",
                        {"render", "f.nc", "-o", "x.png", "--level", "3"},
                        TCommandKind::Render,
                        Velocity("", "", 3)},
        TNetCDFParseRow{"CaptureFields",
                        {"capture", "f.nc", "-o", "d", "--fields", "t,s"},
                        TCommandKind::Capture,
                        WithFields({"t", "s"})},
        TNetCDFParseRow{"NoFields", {"render", "f.nc", "-o", "x.png", "--fields="}, TCommandKind::Render,
                        WithFields({})},
        TNetCDFParseRow{"Convert",
                        {"convert", "f.nc", "-o", "out.gri", "--u", "U", "--v", "V", "--level", "1"},
                        TCommandKind::Convert,
                        Velocity("U", "V", 1)}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TRefusalRow {
    const char* Name;
    QStringList Arguments;
    const char* Message;
};

void PrintTo(const TRefusalRow& row, std::ostream* out) { *out << row.Name; }

class NetCDFRefusalTest : public ::testing::TestWithParam<TRefusalRow> {};

TEST_P(NetCDFRefusalTest, RefusesWithAMessage) {
    try {
        // The result is dropped because only the exception matters; if parsing succeeds, the next
        // line fails the test.
        ParseCommandLine(GetParam().Arguments);
        FAIL() << "parsed";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NetCDFRefusalTest,
    ::testing::Values(
        TRefusalRow{"ConvertWithoutOutput", {"convert", "f.nc"}, "convert needs -o"},
        TRefusalRow{"ConvertWithoutFile", {"convert", "-o", "x.gri"}, "convert needs a data set file"},
        TRefusalRow{"ConvertViewOption", {"convert", "f.nc", "-o", "x.gri", "--mode", "rk"},
                    "Unknown option \"--mode\""},
        TRefusalRow{"NegativeLevel", {"f.nc", "--level", "-1"},
                    "--level needs a whole number of at least 0, not \"-1\""},
        TRefusalRow{"MissingVariable", {"f.nc", "--u"}, "--u needs a value"},
        TRefusalRow{"InfoWithoutFile", {"info", "--level", "1"}, "info needs a data set file"},
        TRefusalRow{"InfoViewOption", {"info", "f.nc", "--mode", "rk"}, "Unknown option \"--mode\""}),
    [](const auto& info) { return std::string(info.param.Name); });

class NetCDFBatchTest : public ::testing::Test {
protected:
    // Both streams are emptied first, so a test that runs several commands sees only the output of
    // the last one. Arguments refused by ParseCommandLine throw out of this method, while failures
    // of the command itself come back as an exit code with their text in FErr.
    int Run(const QStringList& arguments) {
        FOut.str({});
        FErr.str({});
        return RunBatchCommand(ParseCommandLine(arguments), FOut, FErr);
    }
    static QString NetCDF(const char* name) { return FromFileName(NetCDFTestFile(name)); }
    QString File(const std::string& name) const { return FromFileName(FFolder.File(name)); }

    TScratchFolder FFolder;
    std::ostringstream FOut;
    std::ostringstream FErr;
};

// Neither the white of the frame, the grey where there is no data, nor the
// black of arrows: a pixel of the colour-coded background.
bool IsBackground(QRgb pixel) {
    // QRgb holds alpha in its top byte, and opaque pixels have FF there, so white is compared as
    // 0xFFFFFFFF. The grey 969696 is 150 in each of red, green and blue.
    return pixel != 0xFFFFFFFF && pixel != 0xFF969696 && pixel != 0xFF000000;
}

TEST_F(NetCDFBatchTest, RendersACurvilinearFileOverItsBackground) {
    const QString frame = File("curvilinear.png");
    ASSERT_EQ(Run({"render", NetCDF("curvilinear"), "-o", frame, "--timestep", "1", "--mode", "arrows",
                   "--background", "--size", "300x200"}),
              kExitSuccess)
        << FErr.str();
    const QImage image(frame);
    ASSERT_EQ(image.size(), QSize(300, 200));
    bool coloured = false;
    // Both loops test the flag, so the search ends at the first coloured pixel; one is enough to
    // show that a background was drawn.
    for (int y = 0; y < image.height() && !coloured; ++y)
        for (int x = 0; x < image.width() && !coloured; ++x) coloured = IsBackground(image.pixel(x, y));
    EXPECT_TRUE(coloured) << "no background drawn";
}

TEST_F(NetCDFBatchTest, NorthIsUpForGeographicDataUnlessToldOtherwise) {
    const TGridData geographic = TNetCDFSource::Open(NetCDFTestFile("rectilinear"))->Grid();
    const TGridData plain = TNetCDFSource::Open(NetCDFTestFile("curvilinear"))->Grid();
    const auto yUp = [](const TGridData& grid, std::optional<bool> choice) {
        TViewOptions view;
        view.YUp = choice;
        return ViewRequest(grid, view).View.FYUp;
    };
    EXPECT_TRUE(yUp(geographic, std::nullopt));
    EXPECT_FALSE(yUp(geographic, false));
    EXPECT_FALSE(yUp(plain, std::nullopt));
    EXPECT_TRUE(yUp(plain, true));
    EXPECT_EQ(ParseCommandLine({"render", "f.nc", "-o", "x.png", "--y-down"}).View.YUp, false);
}

// Without additional fields the file renders as it is, and a background asked
// for colours the speed.
TEST_F(NetCDFBatchTest, AFileWithoutFieldsRendersWithoutOptions) {
    EXPECT_EQ(Run({"render", NetCDF("dateline"), "-o", File("plain.png"), "--mode", "rk"}), kExitSuccess) << FErr.str();
    EXPECT_TRUE(std::filesystem::exists(FFolder.File("plain.png")));
    EXPECT_EQ(Run({"render", NetCDF("dateline"), "-o", File("coloured.png"), "--background"}), kExitSuccess)
        << FErr.str();
    EXPECT_TRUE(std::filesystem::exists(FFolder.File("coloured.png")));
}

TEST_F(NetCDFBatchTest, CapturesOneFramePerTime) {
    // The file holds two possible velocity pairs, so the command line names one.
    ASSERT_EQ(Run({"capture", NetCDF("wrf"), "-o", File("frames"), "--size", "160x120", "--u", "U", "--v", "V"}),
              kExitSuccess)
        << FErr.str();
    EXPECT_TRUE(std::filesystem::exists(FFolder.File("frames/video00.bmp")));
    EXPECT_TRUE(std::filesystem::exists(FFolder.File("frames/video01.bmp")));
    // Frames are numbered from 0, so two times end at video01 and a third file would be one frame
    // too many.
    EXPECT_FALSE(std::filesystem::exists(FFolder.File("frames/video02.bmp")));
}

// A grid file knows nothing of longitude and latitude, so only a plane in
// plain units draws the same from both.
TEST_F(NetCDFBatchTest, ConvertedDataSetRendersLikeTheNetCDFFile) {
    ASSERT_EQ(Run({"convert", NetCDF("curvilinear"), "-o", File("curvilinear.gri")}), kExitSuccess) << FErr.str();
    EXPECT_EQ(FOut.str(), "Wrote " + FFolder.File("curvilinear.gri") + " and 2 timestep files\n");
    const QStringList view{"--mode", "arrows", "--background", "--size", "240x180", "--timestep", "1"};
    ASSERT_EQ(Run(QStringList{"render", NetCDF("curvilinear"), "-o", File("nc.png")} + view), kExitSuccess);
    ASSERT_EQ(Run(QStringList{"render", File("curvilinear.gri"), "-o", File("gri.png")} + view), kExitSuccess);
    QImage netcdf(File("nc.png"));
    QImage converted(File("gri.png"));
    // The colour bar of the NetCDF file carries its field's name, which our
    // own files do not keep; the rest of the frames are the same.
    const QRect panels(QPoint(60, 110), QPoint(239, 179));
    EXPECT_NE(netcdf.copy(panels), converted.copy(panels));
    netcdf.fill(Qt::white);
    QPainter(&netcdf).drawImage(0, 0, QImage(File("nc.png")).copy(0, 0, 240, panels.top()));
    converted.fill(Qt::white);
    QPainter(&converted).drawImage(0, 0, QImage(File("gri.png")).copy(0, 0, 240, panels.top()));
    EXPECT_EQ(netcdf, converted);
}

TEST_F(NetCDFBatchTest, UnusableFileNamesFileAndVariable) {
    EXPECT_EQ(Run({"render", NetCDF("mismatch"), "-o", File("f.png")}), kExitFailure);
    // The message has to name the file as well as the variable, and a failed render must leave no
    // image behind.
    EXPECT_NE(FErr.str().find(NetCDFTestFile("mismatch")), std::string::npos) << FErr.str();
    EXPECT_NE(FErr.str().find("\"v\""), std::string::npos) << FErr.str();
    EXPECT_FALSE(std::filesystem::exists(FFolder.File("f.png")));
}

TEST_F(NetCDFBatchTest, GridFileOptionsAreRefused) {
    // The parser accepts --swap-xy, so the refusal comes when the command runs and arrives here as
    // an exit code and a text, not as an exception.
    EXPECT_EQ(Run({"render", NetCDF("rectilinear"), "-o", File("f.png"), "--swap-xy"}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: Reversed byte order and swapped axes apply to grid files, not to the "
                          "NetCDF file " + NetCDFTestFile("rectilinear") + "\n");
}

// Ctrl-C while a file opens or loads ends the command there, as it ends
// the composition of a frame.
TEST_F(NetCDFBatchTest, AnInterruptStopsOpeningAndConverting) {
    RequestBatchInterrupt();
    const int rendered = Run({"render", NetCDF("rectilinear"), "-o", File("f.png")});
    const std::string renderMessage = FErr.str();
    const int converted = Run({"convert", NetCDF("rectilinear"), "-o", File("out.gri")});
    ClearBatchInterrupt();
    const std::string expected = "quorvel: Interrupted while reading " + NetCDFTestFile("rectilinear") + "\n";
    EXPECT_EQ(rendered, kExitInterrupted);
    EXPECT_EQ(renderMessage, expected);
    EXPECT_EQ(converted, kExitInterrupted);
    EXPECT_EQ(FErr.str(), expected);
    EXPECT_FALSE(std::filesystem::exists(FFolder.File("f.png")));
    EXPECT_FALSE(std::filesystem::exists(FFolder.File("out.gri")));
}

TEST_F(NetCDFBatchTest, MissingTimeIsAnError) {
    // The file's three timesteps are numbered 0 to 2, so 3 is the first one that does not exist.
    EXPECT_EQ(Run({"render", NetCDF("rectilinear"), "-o", File("f.png"), "--timestep", "3"}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: Timestep 3 does not exist: " + NetCDFTestFile("rectilinear") +
                              " has 3 timesteps\n");
}

}  // namespace
