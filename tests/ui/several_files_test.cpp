// Several NetCDF files as one data set in the viewer and on the command
// line: a velocity split over two files, a series split over three daily
// files (named one by one or by a pattern), and what is refused.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QImage>
#include <QMouseEvent>
#include <QStatusBar>
#include <QLabel>
#include <QSlider>
#include <QTreeWidget>

#include <filesystem>
#include <sstream>

#include "dataset/datasetinfo.h"
#include "dataset/netcdf_series.h"
#include "tests/dataset/netcdf_files.h"
#include "tests/ui/batch_fixture.h"
#include "tests/ui/shell_fixture.h"
#include "ui/application.h"
#include "ui/commandline.h"
#include "ui/datasourcefile.h"
#include "ui/visform.h"

namespace {

using shell_test::Control;
using shell_test::ShellTest;
using shell_test::TMessageLog;

QString NetCDF(const char* name) { return FromFileName(NetCDFTestFile(name)); }

QStringList SeriesInAnyOrder() { return {NetCDF("series_day2"), NetCDF("series_day3"), NetCDF("series_day1")}; }

using SeveralFilesBatchTest = TBatchCommandFixture;

int BlackPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == 0xFF000000;
    return count;
}

class SplitVelocityRenderTest : public SeveralFilesBatchTest,
                                public ::testing::WithParamInterface<QStringList> {};

// Each set opens with a plain render in a streamline mode, no options.
TEST_P(SplitVelocityRenderTest, RendersStreamlines) {
    const QString frame = File("frame.png");
    ASSERT_EQ(Run(QStringList{"render"} + GetParam() + QStringList{"-o", frame, "--mode", "rk"}), kExitSuccess)
        << FErr.str();
    EXPECT_GT(BlackPixels(QImage(frame)), 100);
}

std::string SetName(const ::testing::TestParamInfo<QStringList>& info) {
    constexpr const char* kNames[] = {"NemoPair", "ThreeDays", "Pattern"};
    return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(Sets, SplitVelocityRenderTest,
                         ::testing::Values(QStringList{NetCDF("nemo_grid_U"), NetCDF("nemo_grid_V")},
                                           SeriesInAnyOrder(),
                                           QStringList{FromFileName(std::string(QUORVEL_NETCDF_TEST_DIR) +
                                                                    "/series_day*.nc")}),
                         SetName);

TEST_F(SeveralFilesBatchTest, InfoPrintsTheDataSetAsRead) {
    ASSERT_EQ(Run(QStringList{"info"} + SeriesInAnyOrder()), kExitSuccess) << FErr.str();
    std::vector<std::string> files;
    for (const QString& file : SeriesInAnyOrder()) files.push_back(ToFileName(file));
    EXPECT_EQ(FOut.str(), DescribeDataSet(*TNetCDFSeries::Open(files)));
    EXPECT_NE(FOut.str().find("  5: 2020-01-03T12:00:00\n"), std::string::npos) << FOut.str();
}

TEST_F(SeveralFilesBatchTest, CaptureWritesAFramePerTimeOfEveryFile) {
    ASSERT_EQ(Run(QStringList{"capture"} + SeriesInAnyOrder() + QStringList{"-o", File("frames"), "--size", "160x120"}),
              kExitSuccess)
        << FErr.str();
    EXPECT_TRUE(std::filesystem::exists(FFolder.File("frames/video05.bmp")));
    EXPECT_FALSE(std::filesystem::exists(FFolder.File("frames/video06.bmp")));
}

TEST_F(SeveralFilesBatchTest, ConvertWritesTheMergedVelocity) {
    ASSERT_EQ(Run({"convert", NetCDF("nemo_grid_U"), NetCDF("nemo_grid_V"), "-o", File("nemo.gri")}), kExitSuccess)
        << FErr.str();
    const TGridData grid = LoadGrid(FFolder.File("nemo.gri"), false, false);
    const TDataSet data = LoadDataSet(FFolder.File("nemo0001.dat"), grid, false, false);
    EXPECT_FLOAT_EQ(DataValue(grid, data, 2, 1, 0), 1.3f);   // uo of grid_U
    EXPECT_FLOAT_EQ(DataValue(grid, data, 2, 1, 1), -1.075f);  // vo of grid_V, on the U point
}

struct TRefusalRow {
    const char* Name;
    QStringList Files;
    std::string Message;
};

void PrintTo(const TRefusalRow& row, std::ostream* out) { *out << row.Name; }

class SeveralFilesRefusalTest : public SeveralFilesBatchTest, public ::testing::WithParamInterface<TRefusalRow> {};

TEST_P(SeveralFilesRefusalTest, SaysWhy) {
    EXPECT_EQ(Run(QStringList{"render"} + GetParam().Files + QStringList{"-o", File("f.png")}), kExitFailure);
    EXPECT_EQ(FErr.str(), "quorvel: " + GetParam().Message + "\n");
    EXPECT_FALSE(std::filesystem::exists(FFolder.File("f.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SeveralFilesRefusalTest,
    ::testing::Values(
        TRefusalRow{"PatternMatchesNothing", {FromFileName(std::string(QUORVEL_NETCDF_TEST_DIR) + "/none*.nc")},
                    "No file matches " + std::string(QUORVEL_NETCDF_TEST_DIR) + "/none*.nc"},
        TRefusalRow{"NotAllNetCDF", {NetCDF("series_day1"), NetCDF("series_day1") + ".gri"},
                    "Several files make one data set only when they are all NetCDF files; " +
                        NetCDFTestFile("series_day1") + ".gri is not one"}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- the main window ---------------------------------------------------------

class SeveralFilesShellTest : public ShellTest {};

TEST_F(SeveralFilesShellTest, OpensASeriesAndStepsThroughItsDates) {
    ReportFailures([&] { FForm.OpenGridFiles(SeriesInAnyOrder(), false, false); });
    ASSERT_EQ(FForm.ChildForms().size(), 1);
    EXPECT_EQ(Control<QLabel>(FForm, "Label4")->text(), "Opened Timesteps: 6");
    EXPECT_EQ(Control<QLabel>(FForm, "Label5")->text(), "Timestep Delta: 0");  // hours in two files, days in the third
    EXPECT_EQ(Control<QLabel>(FForm, "TimeLabel")->text(), "Timestep 0 of 6, 2020-01-01T00:00:00");
    Control<QSlider>(FForm, "Timebar")->setValue(4);
    EXPECT_EQ(Control<QLabel>(FForm, "TimeLabel")->text(), "Timestep 4 of 6, 2020-01-03T00:00:00");
    const TQuorvelForm& window = *FForm.ChildForms().constFirst();
    EXPECT_FLOAT_EQ(DataValue(window.Model().Grid(), window.Model().Data(), 0, 0, 0), 4.0f);
}

TEST_F(SeveralFilesShellTest, ProbeEndsWithTheDateShown) {
    ReportFailures([&] { FForm.OpenGridFiles(SeriesInAnyOrder(), false, false); });
    ASSERT_EQ(FForm.ChildForms().size(), 1);
    Control<QSlider>(FForm, "Timebar")->setValue(3);
    TQuorvelForm* form = FForm.ChildForms().constFirst();
    const QPointF centre(form->width() / 2.0, form->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, centre, form->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(form, &move);
    EXPECT_TRUE(FForm.statusBar()->currentMessage().endsWith("   t = 2020-01-02T12:00:00"))
        << FForm.statusBar()->currentMessage().toStdString();
}

TEST_F(SeveralFilesShellTest, BrowseTakesSeveralFiles) {
    TOpenDataSetDialog dialog(&FForm);
    dialog.FChooseGridFiles = [](QWidget*) { return QStringList{NetCDF("nemo_grid_V"), NetCDF("nemo_grid_U")}; };
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_NE(dialog.DataSource(), nullptr);
    EXPECT_EQ(dialog.DataSource()->TimestepCount(), 2u);
    ASSERT_EQ(dialog.DataFileList->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.DataFileList->topLevelItem(1)->text(0), "2020-01-02T00:00:00");
    EXPECT_EQ(dialog.FGridFiles.size(), 2);
}

// Two WRF-like files continue each other (the same file twice would
// overlap); the velocity asked for in the first is read from both.
TEST_F(SeveralFilesShellTest, VelocityOfASeriesIsAskedForOnce) {
    int questions = 0;
    FForm.SetVelocityChooser([&](QWidget*, const QString&, const TNetCDFContents& contents, const TNetCDFOptions&) {
        ++questions;
        EXPECT_EQ(contents.Pairs.size(), 2u);
        return std::optional<TNetCDFOptions>(Velocity("U10", "V10"));
    });
    TMessageLog log;
    ReportFailures([&] { FForm.OpenGridFiles({NetCDF("wrf"), NetCDF("wrf")}, false, false); });
    EXPECT_EQ(questions, 1);
    ASSERT_EQ(log.Messages().size(), 1);  // the repeated file overlaps itself
    EXPECT_TRUE(log.Messages()[0].contains("overlap in time")) << log.Messages()[0].toStdString();
}

TEST_F(SeveralFilesShellTest, SplitVelocityIsNotAskedFor) {
    int questions = 0;
    FForm.SetVelocityChooser([&](QWidget*, const QString&, const TNetCDFContents&, const TNetCDFOptions&) {
        ++questions;
        return std::optional<TNetCDFOptions>();
    });
    ReportFailures([&] { FForm.OpenGridFiles({NetCDF("nemo_grid_U"), NetCDF("nemo_grid_V")}, false, false); });
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(Control<QLabel>(FForm, "Label4")->text(), "Opened Timesteps: 2");
    EXPECT_EQ(Control<QLabel>(FForm, "Label5")->text(), "Timestep Delta: 86400 seconds");
}

TEST_F(SeveralFilesShellTest, DroppedFilesOpenAsOneDataSet) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(NetCDF("series_day1")), QUrl::fromLocalFile(NetCDF("series_day2"))});
    QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&FForm, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&FForm, &drop);
    EXPECT_EQ(Control<QLabel>(FForm, "Label4")->text(), "Opened Timesteps: 4");
}

TEST_F(SeveralFilesShellTest, UnmatchedSetLeavesTheEarlierDataSet) {
    ReportFailures([&] { FForm.OpenGridFiles(SeriesInAnyOrder(), false, false); });
    const std::shared_ptr<const TDataSource> earlier = FForm.Session().Source();
    TMessageLog log;
    ReportFailures([&] {
        FForm.OpenGridFiles({NetCDF("series_day1"), NetCDF("series_day2"), NetCDF("nemo_grid_U")}, false, false);
    });
    ASSERT_EQ(log.Messages().size(), 1);
    EXPECT_TRUE(log.Messages()[0].contains("hold different variables")) << log.Messages()[0].toStdString();
    EXPECT_EQ(FForm.Session().Source(), earlier);
    EXPECT_EQ(Control<QLabel>(FForm, "Label4")->text(), "Opened Timesteps: 6");
}

}  // namespace
