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
#include "tests/dataset/netcdf_files.h"
#include "tests/ui/shell_fixture.h"
#include "ui/application.h"
#include "ui/commandline.h"
#include "ui/datasourcefile.h"
#include "ui/velocitydialog.h"
#include "ui/visform.h"

namespace {

using shell_test::ShellTest;
using shell_test::SmallField;
using shell_test::TMessageLog;

// Answers the velocity question with a fixed choice (nullopt: Cancel) and
// keeps what it was asked.
struct TVelocityAnswer {
    std::optional<TNetCDFOptions> Choice;
    int Questions = 0;
    std::size_t PairsOffered = 0;

    TVelocityChooser Chooser() {
        return [this](QWidget*, const QString&, const TNetCDFContents& contents, const TNetCDFOptions&) {
            ++Questions;
            PairsOffered = contents.Pairs.size();
            return Choice;
        };
    }
};

class NetCDFShellTest : public ShellTest {
protected:
    NetCDFShellTest() { FForm.FChooseVelocity = FAnswer.Chooser(); }

    float WindowValue(int window, int32_t i, int32_t j, int32_t component) const {
        const TQuorvelForm* form = FForm.ChildForms().at(window);
        return DataValue(form->FGrid, form->FData, i, j, component);
    }

    TVelocityAnswer FAnswer;
};

TEST_F(NetCDFShellTest, OpensARectilinearFileWithItsTimesteps) {
    Open(NetCDFTestFile("rectilinear"));
    ASSERT_EQ(FForm.ChildForms().size(), 1);
    EXPECT_EQ(FAnswer.Questions, 0);  // one pair, no levels: nothing to ask
    EXPECT_EQ(FForm.TimestepCount(), 3u);
    EXPECT_EQ(FForm.Timebar->maximum(), 2);
    EXPECT_EQ(FForm.Label1->text(), "Dimensions: 4 : 3 : 1");
    EXPECT_EQ(FForm.Label2->text(), "Additional Data Fields: 2");
    EXPECT_EQ(FForm.Label4->text(), "Opened Timesteps: 3");
    EXPECT_EQ(FForm.Label5->text(), "Timestep Delta: 6");
    EXPECT_TRUE(FForm.FFileList.empty());
    EXPECT_FLOAT_EQ(WindowValue(0, 1, 0, 0), 21);  // timestep 0, southern row
}

TEST_F(NetCDFShellTest, TrackBarStepsEveryWindowThroughTheTimes) {
    Open(NetCDFTestFile("curvilinear"));
    FForm.NewWindow1Click();
    FForm.Timebar->setValue(1);
    for (int window = 0; window < 2; ++window) EXPECT_FLOAT_EQ(WindowValue(window, 2, 1, 0), 112);
    EXPECT_EQ(FForm.TimeLabel->text(), "Timestep 1 of 2, 30 seconds since 2000-01-01");
    EXPECT_TRUE(FForm.ChildForms()[0]->FData.SameArray(FForm.ChildForms()[1]->FData));
}

TEST_F(NetCDFShellTest, AmbiguousVelocityIsAskedFor) {
    FAnswer.Choice = Velocity("U10", "V10");
    Open(NetCDFTestFile("wrf"));
    EXPECT_EQ(FAnswer.Questions, 1);
    EXPECT_EQ(FAnswer.PairsOffered, 2u);
    const auto* source = dynamic_cast<const TNetCDFSource*>(FForm.FSource.get());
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
    EXPECT_EQ(FForm.FSource, nullptr);
    EXPECT_TRUE(FForm.ChildForms().isEmpty());
}

TEST_F(NetCDFShellTest, NamedVelocityAndLevelNeedNoQuestion) {
    ReportFailures([&] {
        FForm.OpenGridFile(FromFileName(NetCDFTestFile("wrf")), false, false, Velocity("U", "V", 1));
    });
    EXPECT_EQ(FAnswer.Questions, 0);
    EXPECT_FLOAT_EQ(WindowValue(0, 2, 1, 0), 112.5f);  // level 1, timestep 0
}

TEST_F(NetCDFShellTest, UnusableFileLeavesTheEarlierDataSet) {
    Open(NetCDFTestFile("rectilinear"));
    const std::shared_ptr<const TDataSource> earlier = FForm.FSource;
    TMessageLog log;
    ReportFailures([&] { FForm.OpenGridFile(FromFileName(NetCDFTestFile("nogrid")), false, false); });
    ASSERT_EQ(log.Messages().size(), 1);
    EXPECT_TRUE(log.Messages()[0].contains(FromFileName(NetCDFTestFile("nogrid"))));
    EXPECT_TRUE(log.Messages()[0].contains("no usable grid"));
    EXPECT_EQ(FForm.FSource, earlier);
    EXPECT_EQ(FForm.Label4->text(), "Opened Timesteps: 3");
    EXPECT_EQ(FForm.ChildForms().size(), 1);
}

TEST_F(NetCDFShellTest, GridFileAfterNetCDFReadsItsOwnFiles) {
    Open(NetCDFTestFile("rectilinear"));
    Open(WriteSet("gyre", SmallField(2)));
    EXPECT_EQ(FForm.TimestepCount(), 2u);
    EXPECT_EQ(FForm.FFileList.size(), 2u);
    EXPECT_NE(dynamic_cast<const TFileDataSource*>(FForm.FSource.get()), nullptr);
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
    EXPECT_EQ(dialog.Choice(), Velocity("U10", "V10", 0));
}

// --- command line ------------------------------------------------------------

struct TNetCDFParseRow {
    const char* Name;
    QStringList Arguments;
    TCommandKind Command;
    TNetCDFOptions Expected;
};

void PrintTo(const TNetCDFParseRow& row, std::ostream* out) { *out << row.Name; }

class NetCDFParseTest : public ::testing::TestWithParam<TNetCDFParseRow> {};

TEST_P(NetCDFParseTest, ReadsTheVariableOptions) {
    const TCommandLine command = ParseCommandLine(GetParam().Arguments);
    EXPECT_EQ(command.Command, GetParam().Command);
    EXPECT_EQ(command.GridFile, "f.nc");
    EXPECT_EQ(command.NetCDF, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NetCDFParseTest,
    ::testing::Values(
        TNetCDFParseRow{"Interactive", {"f.nc", "--u", "a", "--v=b"}, TCommandKind::Interactive, Velocity("a", "b")},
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
        TRefusalRow{"MissingVariable", {"f.nc", "--u"}, "--u needs a value"}),
    [](const auto& info) { return std::string(info.param.Name); });

class NetCDFBatchTest : public ::testing::Test {
protected:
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
    for (int y = 0; y < image.height() && !coloured; ++y)
        for (int x = 0; x < image.width() && !coloured; ++x) coloured = IsBackground(image.pixel(x, y));
    EXPECT_TRUE(coloured) << "no background drawn";
}

TEST_F(NetCDFBatchTest, CapturesOneFramePerTime) {
    ASSERT_EQ(Run({"capture", NetCDF("wrf"), "-o", File("frames"), "--size", "160x120", "--u", "U", "--v", "V"}),
              kExitSuccess)
        << FErr.str();
    EXPECT_TRUE(std::filesystem::exists(FFolder.File("frames/video00.bmp")));
    EXPECT_TRUE(std::filesystem::exists(FFolder.File("frames/video01.bmp")));
    EXPECT_FALSE(std::filesystem::exists(FFolder.File("frames/video02.bmp")));
}

TEST_F(NetCDFBatchTest, ConvertedDataSetRendersLikeTheNetCDFFile) {
    ASSERT_EQ(Run({"convert", NetCDF("wrf"), "-o", File("wrf.gri"), "--u", "U", "--v", "V", "--level", "1"}),
              kExitSuccess)
        << FErr.str();
    EXPECT_EQ(FOut.str(), "Wrote " + FFolder.File("wrf.gri") + " and 2 timestep files\n");
    const QStringList view{"--mode", "arrows", "--background", "--size", "240x180", "--timestep", "1"};
    ASSERT_EQ(Run(QStringList{"render", NetCDF("wrf"), "-o", File("nc.png"), "--level", "1", "--u", "U", "--v",
                              "V"} + view),
              kExitSuccess);
    ASSERT_EQ(Run(QStringList{"render", File("wrf.gri"), "-o", File("gri.png")} + view), kExitSuccess);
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
    EXPECT_NE(FErr.str().find(NetCDFTestFile("mismatch")), std::string::npos) << FErr.str();
    EXPECT_NE(FErr.str().find("\"v\""), std::string::npos) << FErr.str();
    EXPECT_FALSE(std::filesystem::exists(FFolder.File("f.png")));
}

TEST_F(NetCDFBatchTest, GridFileOptionsAreRefused) {
    EXPECT_EQ(Run({"render", NetCDF("rectilinear"), "-o", File("f.png"), "--swap-xy"}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: Reversed byte order and swapped axes apply to grid files, not to the "
                          "NetCDF file " + NetCDFTestFile("rectilinear") + "\n");
}

TEST_F(NetCDFBatchTest, MissingTimeIsAnError) {
    EXPECT_EQ(Run({"render", NetCDF("rectilinear"), "-o", File("f.png"), "--timestep", "3"}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: Timestep 3 does not exist: " + NetCDFTestFile("rectilinear") +
                              " has 3 timesteps\n");
}

}  // namespace
