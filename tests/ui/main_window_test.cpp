// The main window: opening a data set, the summary, the track bar reaching
// every window, the window commands and the menus of the active child.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QSlider>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QUrl>

#include <filesystem>

#include "tests/ui/shell_fixture.h"
#include "ui/application.h"
#include "ui/visform.h"

namespace {

// Notes whether a widget received a paint event.
class TPaintWatcher : public QObject {
public:
    // The caller owns the watcher, usually as a local: it takes no parent, and Qt itself forgets
    // an event filter that has been destroyed, so widget and watcher may go in either order.
    explicit TPaintWatcher(QWidget* widget) { widget->installEventFilter(this); }
    // Returning false lets every event continue to the widget, so watching does not change how it
    // paints. The flag is set but never cleared, so a watcher answers for the whole time since it
    // was made; a test that wants a fresh answer needs a new one.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) FPainted = true;
        return false;
    }
    bool FPainted = false;
};

using shell_test::Control;
using shell_test::ShellTest;
using shell_test::TimestepPath;
using shell_test::SameValues;
using shell_test::SmallField;
using shell_test::TMessageLog;

// The tests compare this text for equality, so both the wording and the path must match what the
// loader reports, including the way FromFileName turns the path into a QString.
QString MessageOf(const std::string& path) {
    return QStringLiteral("Dataset File ") + FromFileName(path) +
           QStringLiteral(" has wrong size!");
}

// Reads timestep n straight from disk, past the main window, so a test has an independent value to
// compare with. Both flags are false, which fits sets written with the default options;
// DialogOptionsAreTakenOver uses a swapped big-endian set and therefore calls LoadDataSet itself
// with both true.
TDataSet LoadStep(const std::string& gridPath, int n) {
    return LoadDataSet(TimestepPath(gridPath, n), LoadGrid(gridPath, false, false), false, false);
}

// A key press on the track bar, delivered as an event through the
// application's event boundary.
bool PressKey(QWidget* target, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // An exception that reaches RunEventHandler becomes a message and a false result, so a test
    // reads the failure from its message log instead of catching it.
    return RunEventHandler([&] { return QCoreApplication::sendEvent(target, &press); });
}

TEST_F(ShellTest, StartsWithoutDataSet) {
    EXPECT_EQ(FForm.windowTitle(), "Quorvel - Exercise 2");
    EXPECT_EQ(OuterSize(&FForm), QSize(783, 540));
    EXPECT_EQ(FForm.frameGeometry().topLeft(), QPoint(198, 153));
    EXPECT_EQ(Control<QLabel>(FForm, "Label1")->text(), "Dimensions:");
    EXPECT_EQ(Control<QLabel>(FForm, "Label2")->text(), "Additional Data Fields:");
    EXPECT_EQ(Control<QLabel>(FForm, "Label3")->text(), "Expected Timesteps:");
    EXPECT_EQ(Control<QLabel>(FForm, "Label4")->text(), "Opened Timesteps:");
    EXPECT_EQ(Control<QLabel>(FForm, "Label5")->text(), "Timestep Delta:");
    EXPECT_EQ(Control<QGroupBox>(FForm, "GroupBox1")->title(), "Dataset");
    EXPECT_EQ(Control<QGroupBox>(FForm, "GroupBox2")->title(), "Options");
    EXPECT_EQ(Control<QCheckBox>(FForm, "ReverseBox")->text(), "Reverse Byte Order");
    EXPECT_EQ(Control<QCheckBox>(FForm, "HurricaneBox")->text(), "Hurricane-Hack");
    EXPECT_FALSE(Control<QCheckBox>(FForm, "ReverseBox")->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(FForm, "HurricaneBox")->isChecked());
    EXPECT_FALSE(Control<QAction>(FForm, "NewWindow1")->isEnabled());
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->minimum(), 0);
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->maximum(), 10);
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->value(), 0);
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->pageStep(), 2);
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->singleStep(), 1);
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(Control<QFrame>(FForm, "Panel1")->width(), 185);
    EXPECT_EQ(Control<QGroupBox>(FForm, "GroupBox1")->geometry(), QRect(8, 8, 169, 113));
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->geometry(), QRect(8, 72, 153, 33));
    EXPECT_TRUE(FForm.Session().FileList().empty());
    EXPECT_TRUE(FForm.Session().Data().Empty());
    EXPECT_EQ(FForm.Session().Grid().PointCount(), 0u);
    EXPECT_EQ(FForm.ChildForms().size(), 0);

    // Moving the track bar loads nothing.
    Control<QSlider>(FForm, "Timebar")->setValue(3);
    EXPECT_TRUE(FForm.Session().Data().Empty());
}

TEST_F(ShellTest, MenusHaveTheirItems) {
    const QList<QAction*> bar = FForm.menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[0]->text(), "&File");
    EXPECT_EQ(bar[1]->text(), "&Windows");
    EXPECT_EQ(bar[2]->text(), "&Help");
    const QList<QAction*> file = Control<QMenu>(FForm, "File1")->actions();
    ASSERT_EQ(file.size(), 7);
    EXPECT_EQ(file[0], Control<QAction>(FForm, "OpenDataSet"));
    EXPECT_EQ(file[0]->text(), "&Open Dataset");
    EXPECT_EQ(file[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(file[1], Control<QMenu>(FForm, "Recent1")->menuAction());
    EXPECT_FALSE(file[1]->isEnabled());  // nothing opened yet
    EXPECT_EQ(file[2]->text(), "Capture Video");
    EXPECT_EQ(file[3]->text(), "Capture Video To…");
    EXPECT_EQ(file[4]->text(), "Export Streamlines…");
    EXPECT_TRUE(file[5]->isSeparator());
    EXPECT_EQ(file[6]->text(), "E&xit");
    EXPECT_EQ(file[6]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(file[6]->statusTip(), "Quits the application");
    const QList<QAction*> help = Control<QMenu>(FForm, "Help1")->actions();
    ASSERT_EQ(help.size(), 2);
    EXPECT_EQ(help[0]->text(), "&Keys and Mouse");
    EXPECT_EQ(help[1]->text(), "&About");
    const QList<QAction*> windows = Control<QMenu>(FForm, "Windows1")->actions();
    ASSERT_EQ(windows.size(), 6);
    EXPECT_EQ(windows[0]->text(), "&New Window");
    EXPECT_EQ(windows[1]->text(), "&Cascade");
    EXPECT_TRUE(windows[2]->isSeparator());
    EXPECT_EQ(windows[3]->text(), "Set Window To 640x480");
    EXPECT_EQ(windows[4]->text(), "Set Window To 800x600");
    EXPECT_EQ(windows[5]->text(), "Set Window To 1024x768");
}

TEST_F(ShellTest, OpeningThroughTheDialogTakesOverTheDataSet) {
    const std::string grid = WriteSet("gyre", SmallField(3));
    Open(grid);

    EXPECT_EQ(FDialogRuns, 1);
    EXPECT_EQ(FForm.Session().Grid().DimX, 16);
    EXPECT_EQ(FForm.Session().Grid().DimY, 8);
    ASSERT_EQ(FForm.Session().FileList().size(), 3u);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(FForm.Session().FileList()[n], TimestepPath(grid, n));
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->maximum(), 2);
    EXPECT_TRUE(Control<QAction>(FForm, "NewWindow1")->isEnabled());
    // FData keeps its earlier (empty) array until the track bar loads one.
    EXPECT_TRUE(FForm.Session().Data().Empty());

    const QList<TQuorvelForm*> forms = FForm.ChildForms();
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms[0]->Model().FileList(), &FForm.Session().FileList());
    EXPECT_EQ(forms[0]->Model().Grid().Points, FForm.Session().Grid().Points);
    EXPECT_TRUE(SameValues(forms[0]->Model().Data(), LoadStep(grid, 0)));
    EXPECT_TRUE(forms[0]->isVisible());
}

TEST_F(ShellTest, CancelledDialogChangesNothing) {
    FChosenPath.clear();
    FForm.OpenDataSetExecute();
    EXPECT_EQ(FDialogRuns, 1);
    EXPECT_FALSE(Control<QAction>(FForm, "NewWindow1")->isEnabled());
    EXPECT_EQ(Control<QLabel>(FForm, "Label1")->text(), "Dimensions:");
    EXPECT_EQ(FForm.ChildForms().size(), 0);
}

TEST_F(ShellTest, DialogOptionsAreTakenOver) {
    TFieldOptions options = SmallField(2);
    options.BigEndian = true;
    options.SwapXY = true;
    const std::string grid = WriteSet("big", options);
    FForm.SetDialogRunner([grid](TOpenDataSetDialog& dialog) {
        dialog.ReverseBox->setChecked(true);
        dialog.HurricaneBox->setChecked(true);
        dialog.FChooseGridFile = [grid](QWidget*) { return FromFileName(grid); };
        dialog.BitBtn1Click();
        return dialog.result();
    });
    FForm.OpenDataSetExecute();
    EXPECT_TRUE(Control<QCheckBox>(FForm, "ReverseBox")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(FForm, "HurricaneBox")->isChecked());
    Control<QSlider>(FForm, "Timebar")->setValue(1);
    EXPECT_TRUE(
        SameValues(FForm.Session().Data(), LoadDataSet(TimestepPath(grid, 1), FForm.Session().Grid(), true, true)));
}

struct TSummaryRow {
    const char* Name;
    int32_t DimX;
    int32_t DimY;
    int32_t AdditionalFields;
    // This one number sets both the count in the header and the count of files written, so the
    // Expected and Opened labels agree in each row.
    int32_t Timesteps;
    float Delta;
    const char* Dimensions;
    const char* Fields;
    const char* Expected;
    const char* Opened;
    // The expected text is that of the float widened to double and written with at most 15
    // significant digits: 0.1f is 0.10000000149011612 and becomes 0.100000001490116, while 0.5 and
    // 1234567 are exact and get no trailing zeros.
    const char* DeltaText;
};

class SummaryTest : public ShellTest, public ::testing::WithParamInterface<TSummaryRow> {};

TEST_P(SummaryTest, LabelsShowTheHeader) {
    const TSummaryRow& row = GetParam();
    TFieldOptions options = SmallField(row.Timesteps);
    options.DimX = row.DimX;
    options.DimY = row.DimY;
    options.AdditionalFields = row.AdditionalFields;
    options.TimestepDelta = row.Delta;
    Open(WriteSet("set", options));
    EXPECT_EQ(Control<QLabel>(FForm, "Label1")->text(), row.Dimensions);
    EXPECT_EQ(Control<QLabel>(FForm, "Label2")->text(), row.Fields);
    EXPECT_EQ(Control<QLabel>(FForm, "Label3")->text(), row.Expected);
    EXPECT_EQ(Control<QLabel>(FForm, "Label4")->text(), row.Opened);
    EXPECT_EQ(Control<QLabel>(FForm, "Label5")->text(), row.DeltaText);
}

// The last argument turns Name into the suffix of the test name. GoogleTest accepts only letters,
// digits and underscores there and needs each suffix to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Rows, SummaryTest,
    ::testing::Values(TSummaryRow{"Wide", 120, 80, 1, 2, 0.1f, "Dimensions: 120 : 80 : 1",
                                  "Additional Data Fields: 1", "Expected Timesteps: 2",
                                  "Opened Timesteps: 2", "Timestep Delta: 0.100000001490116"},
                      TSummaryRow{"HalfDelta", 16, 8, 3, 1, 0.5f, "Dimensions: 16 : 8 : 1",
                                  "Additional Data Fields: 3", "Expected Timesteps: 1",
                                  "Opened Timesteps: 1", "Timestep Delta: 0.5"},
                      TSummaryRow{"LargeDelta", 16, 8, 1, 1, 1234567.0f, "Dimensions: 16 : 8 : 1",
                                  "Additional Data Fields: 1", "Expected Timesteps: 1",
                                  "Opened Timesteps: 1", "Timestep Delta: 1234567"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The seams the grid's survey joined, said once the data set is open.
struct TSeamsSummaryRow {
    const char* Name;
    TFieldKind Kind;
    const char* Text;
    bool InStatusBar;
};

class SeamsSummaryTest : public ShellTest, public ::testing::WithParamInterface<TSeamsSummaryRow> {};

TEST_P(SeamsSummaryTest, SaysWhatWasJoined) {
    const TSeamsSummaryRow& row = GetParam();
    TFieldOptions options = SmallField(1);
    options.Kind = row.Kind;
    options.DimX = 33;
    options.DimY = 9;
    Open(WriteSet("set", options));
    EXPECT_EQ(Control<QGroupBox>(FForm, "GroupBox1")->toolTip(), QString::fromLatin1(row.Text));
    EXPECT_EQ(FForm.statusBar()->currentMessage(), row.InStatusBar ? QString::fromLatin1(row.Text) : QString());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SeamsSummaryTest,
    ::testing::Values(TSeamsSummaryRow{"Cylinder", TFieldKind::Cylinder, "Joined seams: i = 0 with i = 32 (8 edges)", true},
                      TSeamsSummaryRow{"Global", TFieldKind::Global,
                                       "Joined seams: x with x + 360 (longitudes around the globe)", true},
                      TSeamsSummaryRow{"Gyre", TFieldKind::DoubleGyre, "Joined seams: none", false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ShellTest, NoTimestepFilesLeaveTheRangeAndLoadNothing) {
    const std::string grid = WriteSet("empty", SmallField(0));
    Control<QSlider>(FForm, "Timebar")->setValue(6);
    TMessageLog log;
    Open(grid);
    EXPECT_EQ(log.Messages().size(), 1);  // the search found nothing
    EXPECT_EQ(Control<QLabel>(FForm, "Label4")->text(), "Opened Timesteps: 0");
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->maximum(), 10);
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->value(), 6);
    ASSERT_EQ(FForm.ChildForms().size(), 1);
    EXPECT_TRUE(FForm.ChildForms()[0]->Model().GridSet());
    EXPECT_TRUE(FForm.ChildForms()[0]->Model().Data().Empty());
    Control<QSlider>(FForm, "Timebar")->setValue(7);
    EXPECT_TRUE(FForm.Session().Data().Empty());
}

TEST_F(ShellTest, FewerFilesMoveTheTrackBarAndOpenWindowsReceiveTheNewTimestep) {
    const std::string ten = WriteSet("ten", SmallField(10));
    const std::string five = WriteSet("five", SmallField(5));
    Open(ten);
    Control<QSlider>(FForm, "Timebar")->setValue(8);
    TQuorvelForm* earlier = FForm.ChildForms().at(0);

    // What the labels say while the track bar's change runs.
    QString opened;
    QObject::connect(Control<QSlider>(FForm, "Timebar"), &QSlider::valueChanged, &FForm,
                     [&] { opened = Control<QLabel>(FForm, "Label4")->text(); });
    Open(five);

    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->value(), 4);
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->maximum(), 4);
    EXPECT_EQ(opened, "Opened Timesteps: 10");
    EXPECT_EQ(Control<QLabel>(FForm, "Label4")->text(), "Opened Timesteps: 5");
    EXPECT_TRUE(SameValues(FForm.Session().Data(), LoadStep(five, 4)));
    EXPECT_TRUE(earlier->Model().Data().SameArray(FForm.Session().Data()));

    const QList<TQuorvelForm*> forms = FForm.ChildForms();
    ASSERT_EQ(forms.size(), 2);
    EXPECT_EQ(forms[0], earlier);
    EXPECT_TRUE(SameValues(forms[1]->Model().Data(), LoadStep(five, 4)));  // where the track bar stands
    // The earlier window sees the refilled list: the same object.
    EXPECT_EQ(earlier->Model().FileList(), &FForm.Session().FileList());
}

TEST_F(ShellTest, FailingReloadDuringOpenStillCompletesTheOpen) {
    const std::string ten = WriteSet("ten", SmallField(10));
    const std::string five = WriteSet("five", SmallField(5));
    Open(ten);
    Control<QSlider>(FForm, "Timebar")->setValue(8);
    const TDataSet before = FForm.Session().Data();
    WriteFile(TimestepPath(five, 4), "short");  // the timestep the track bar moves to

    try {
        Open(five);
        FAIL() << "the reload of a wrong-size timestep succeeded";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), MessageOf(TimestepPath(five, 4)));
    }
    // The data set is taken over in full; only the failed timestep is missing.
    EXPECT_EQ(Control<QLabel>(FForm, "Label4")->text(), "Opened Timesteps: 5");
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->value(), 4);
    EXPECT_TRUE(FForm.Session().Data().SameArray(before));
    // The new window, at the track bar's timestep, stays open without data.
    const QList<TQuorvelForm*> forms = FForm.ChildForms();
    ASSERT_EQ(forms.size(), 2);
    EXPECT_TRUE(forms[1]->Model().Data().Empty());
}

TEST_F(ShellTest, NewWindowStartsAtTheTrackBarsTimestepAndTheTrackBarReachesEveryWindow) {
    const std::string grid = WriteSet("gyre", SmallField(4));
    Open(grid);
    Control<QSlider>(FForm, "Timebar")->setValue(2);
    FForm.NewWindow1Click();
    FForm.NewWindow1Click();
    const QList<TQuorvelForm*> forms = FForm.ChildForms();
    ASSERT_EQ(forms.size(), 3);
    EXPECT_TRUE(SameValues(forms[0]->Model().Data(), LoadStep(grid, 2)));
    EXPECT_TRUE(SameValues(forms[1]->Model().Data(), LoadStep(grid, 2)));
    EXPECT_TRUE(SameValues(forms[2]->Model().Data(), LoadStep(grid, 2)));

    Control<QSlider>(FForm, "Timebar")->setValue(3);
    EXPECT_TRUE(SameValues(FForm.Session().Data(), LoadStep(grid, 3)));
    for (TQuorvelForm* form : forms) EXPECT_TRUE(form->Model().Data().SameArray(FForm.Session().Data()));
}

TEST_F(ShellTest, NewWindowsCascadeInsideTheVisibleClientArea) {
    FForm.SetWindowTo1024x7681Click();  // room for a cascade of 614 x 518 windows
    Open(WriteSet("gyre", SmallField(1)));
    FForm.NewWindow1Click();
    FForm.NewWindow1Click();
    const QList<QMdiSubWindow*> windows = Control<QMdiArea>(FForm, "ClientArea")->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(windows.size(), 3);
    const QRect visible(QPoint(0, 0), Control<QMdiArea>(FForm, "ClientArea")->viewport()->size());
    for (QMdiSubWindow* window : windows) EXPECT_TRUE(visible.contains(window->geometry()));
    EXPECT_GT(windows[1]->pos().x(), windows[0]->pos().x());
    EXPECT_GT(windows[1]->pos().y(), windows[0]->pos().y());
    EXPECT_EQ(windows[2]->size(), QSize(614, 518));
}

TEST_F(ShellTest, FirstViewAtStartGrowsTheMainWindowWithinTheScreen) {
    FForm.FitFirstViewToScreen();
    Open(WriteSet("gyre", SmallField(1)));
    const QMdiSubWindow* window = Control<QMdiArea>(FForm, "ClientArea")->subWindowList().at(0);
    const QRect visible(QPoint(0, 0), Control<QMdiArea>(FForm, "ClientArea")->viewport()->size());
    EXPECT_TRUE(visible.contains(window->geometry()));
    EXPECT_TRUE(FForm.screen()->availableGeometry().contains(FForm.frameGeometry()));
    // Whole where the screen has room for it.
    const QSize room = FForm.screen()->availableGeometry().size() - OuterSize(&FForm) +
                       visible.size();
    EXPECT_EQ(window->size(), QSize(614, 518).boundedTo(room));
    // Later windows leave the main window's size alone.
    const QSize small(400, 300);
    SetOuterSize(&FForm, small);
    FForm.NewWindow1Click();
    EXPECT_EQ(OuterSize(&FForm), small);
}

TEST_F(ShellTest, ResizedViewStaysInsideTheVisibleClientArea) {
    Open(WriteSet("gyre", SmallField(1)));
    TQuorvelForm& form = *FForm.ChildForms().at(0);
    FForm.ResizeView(form, {400, 300});
    EXPECT_EQ(form.OuterSize(), QSize(400, 300));
    FForm.ResizeView(form, {5000, 4000});
    EXPECT_EQ(form.OuterSize(), Control<QMdiArea>(FForm, "ClientArea")->viewport()->size());
    EXPECT_TRUE(FForm.screen()->availableGeometry().contains(FForm.frameGeometry()));
}

TEST_F(ShellTest, NewWindowShrinksToASmallClientArea) {
    Open(WriteSet("gyre", SmallField(1)));
    const QSize visible = Control<QMdiArea>(FForm, "ClientArea")->viewport()->size();
    ASSERT_LT(visible.width(), 614);  // the designed main window holds less than a window
    const QMdiSubWindow* window = Control<QMdiArea>(FForm, "ClientArea")->subWindowList().at(0);
    EXPECT_EQ(window->geometry(), QRect(QPoint(0, 0), visible));
}

TEST_F(ShellTest, WrongSizeTimestepShowsTheMessageAndEveryWindowKeepsItsData) {
    const std::string grid = WriteSet("gyre", SmallField(3));
    Open(grid);
    FForm.NewWindow1Click();
    Control<QSlider>(FForm, "Timebar")->setValue(1);
    const TDataSet before = FForm.Session().Data();
    WriteFile(TimestepPath(grid, 2), "short");

    TMessageLog log;
    Control<QSlider>(FForm, "Timebar")->setFocus();
    PressKey(Control<QSlider>(FForm, "Timebar"), Qt::Key_Right);

    EXPECT_EQ(log.Messages(), QStringList{MessageOf(TimestepPath(grid, 2))});
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->value(), 2);
    EXPECT_TRUE(FForm.Session().Data().SameArray(before));
    for (TQuorvelForm* form : FForm.ChildForms()) EXPECT_TRUE(form->Model().Data().SameArray(before));
}

TEST_F(ShellTest, FailingFirstWindowLeavesTheNewStateInPlace) {
    const std::string grid = WriteSet("gyre", SmallField(2));
    WriteFile(TimestepPath(grid, 0), "short");
    try {
        Open(grid);
        FAIL() << "the first window loaded a wrong-size file";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), MessageOf(TimestepPath(grid, 0)));
    }
    EXPECT_EQ(FForm.Session().FileList().size(), 2u);
    EXPECT_EQ(Control<QLabel>(FForm, "Label4")->text(), "Opened Timesteps: 2");
    EXPECT_TRUE(Control<QAction>(FForm, "NewWindow1")->isEnabled());
    ASSERT_EQ(FForm.ChildForms().size(), 1);
    EXPECT_TRUE(FForm.ChildForms()[0]->Model().Data().Empty());
}

struct TSizeRow {
    const char* Name;
    // A pointer to a member function needs no object, so the rows can be built before any form
    // exists; SetsTheOuterSize supplies the form of its own fixture.
    void (TForm1::*Command)();
    QSize Outer;
};

class SizeCommandTest : public ShellTest, public ::testing::WithParamInterface<TSizeRow> {};

TEST_P(SizeCommandTest, SetsTheOuterSize) {
    (FForm.*GetParam().Command)();
    EXPECT_EQ(OuterSize(&FForm), GetParam().Outer);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SizeCommandTest,
    ::testing::Values(TSizeRow{"Small", &TForm1::SetWindowTo640x4801Click, {640, 480}},
                      TSizeRow{"Medium", &TForm1::SetWindowTo800x6001Click, {800, 600}},
                      TSizeRow{"Large", &TForm1::SetWindowTo1024x7681Click, {1024, 768}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ShellTest, PanelKeepsItsWidthWhenTheWindowGrows) {
    FForm.SetWindowTo1024x7681Click();
    EXPECT_EQ(Control<QFrame>(FForm, "Panel1")->width(), 185);
    EXPECT_EQ(Control<QMdiArea>(FForm, "ClientArea")->width(), Control<QSplitter>(FForm, "Splitter1")->width() - 185 - 8);
}

TEST_F(ShellTest, ActiveChildMenusFollowWindows) {
    Open(WriteSet("gyre", SmallField(2)));
    FForm.NewWindow1Click();
    const QList<TQuorvelForm*> forms = FForm.ChildForms();
    ASSERT_EQ(forms.size(), 2);

    auto barShows = [&](TQuorvelForm* form) {
        QList<QAction*> expected{Control<QMenu>(FForm, "File1")->menuAction(), Control<QMenu>(FForm, "Windows1")->menuAction()};
        expected += form->MergedMenuActions();
        expected += Control<QMenu>(FForm, "Help1")->menuAction();
        return FForm.menuBar()->actions() == expected;
    };
    Control<QMdiArea>(FForm, "ClientArea")->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(forms[0]->parentWidget()));
    EXPECT_TRUE(barShows(forms[0]));
    Control<QMdiArea>(FForm, "ClientArea")->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(forms[1]->parentWidget()));
    EXPECT_TRUE(barShows(forms[1]));

    // Closing every child leaves the main window's own menus.
    Control<QMdiArea>(FForm, "ClientArea")->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FForm.menuBar()->actions(),
              (QList<QAction*>{Control<QMenu>(FForm, "File1")->menuAction(), Control<QMenu>(FForm, "Windows1")->menuAction(),
                               Control<QMenu>(FForm, "Help1")->menuAction()}));
}

TEST_F(ShellTest, CascadeStaggersTheWindowsAndKeepsTheirSizes) {
    Open(WriteSet("gyre", SmallField(1)));
    FForm.NewWindow1Click();
    const QList<QMdiSubWindow*> windows = Control<QMdiArea>(FForm, "ClientArea")->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(windows.size(), 2);
    windows[1]->resize(400, 300);
    const QSize firstSize = windows[0]->size();
    ASSERT_GT(firstSize.height(), 200);  // a real window, not a title strip to begin with
    FForm.cascade1Click();
    EXPECT_NE(windows[0]->pos(), windows[1]->pos());
    // Not collapsed to a title strip: each keeps its outer size.
    EXPECT_EQ(windows[0]->size(), firstSize);
    EXPECT_EQ(windows[1]->size(), QSize(400, 300));
}

// Resizing a visualisation window composes its new frame at once but
// leaves the painting to the next paint event: a paint in the middle of
// Qt's resize leaves trails of the old frame on a real display.
TEST_F(ShellTest, ResizingAWindowPaintsItAfterTheResize) {
    Open(WriteSet("gyre", SmallField(1)));
    TQuorvelForm* form = FForm.ChildForms().at(0);
    QMdiSubWindow* window = Control<QMdiArea>(FForm, "ClientArea")->subWindowList().at(0);
    QApplication::processEvents();
    TPaintWatcher watcher(form);
    window->resize(500, 400);
    EXPECT_FALSE(watcher.FPainted) << "painted while the resize was under way";
    EXPECT_EQ(form->Frame().size(), QSize(500, 400));  // composed for the new size
    QApplication::processEvents();
    EXPECT_TRUE(watcher.FPainted);
}

TEST_F(ShellTest, DroppedGridFileOpensItsDataSet) {
    const std::string grid = WriteSet("gyre", SmallField(2));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(FromFileName(grid))});
    QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&FForm, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&FForm, &drop);

    EXPECT_EQ(FDialogRuns, 0);  // timestep files found: no dialog
    EXPECT_EQ(FForm.Session().FileList().size(), 2u);
    EXPECT_EQ(Control<QLabel>(FForm, "Label4")->text(), "Opened Timesteps: 2");
    EXPECT_EQ(FForm.ChildForms().size(), 1);
}

TEST_F(ShellTest, DroppedBadGridFileShowsTheMessageAndKeepsTheDataSet) {
    const std::string good = WriteSet("gyre", SmallField(2));
    Open(good);
    const std::string bad = FFolder.File("bad.gri");
    WriteFile(bad, std::string(40, 'x'));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(FromFileName(bad))});

    // The failure ends in the window's own drop handler: the event is over,
    // the message shown, and the data set open before stays.
    TMessageLog log;
    QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&FForm, &enter);
    QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&FForm, &drop);
    EXPECT_EQ(log.Messages(), QStringList{"No correct header found!"});
    EXPECT_EQ(FForm.Session().FileList().size(), 2u);
    EXPECT_EQ(FForm.ChildForms().size(), 1);
}

TEST_F(ShellTest, GridFileWithoutTimestepsContinuesInTheDialog) {
    const std::string grid = WriteSet("lonely", SmallField(0));
    QString shownText;
    FForm.SetDialogRunner([&](TOpenDataSetDialog& dialog) {
        shownText = dialog.GridFileEdit->text();
        EXPECT_EQ(dialog.FGrid.DimX, 16);
        return static_cast<int>(QDialog::Accepted);
    });
    TMessageLog log;
    FForm.OpenGridFile(FromFileName(grid), false, false);
    EXPECT_EQ(log.Messages().size(), 1);  // the search found nothing
    EXPECT_EQ(shownText, FromFileName(grid));
    EXPECT_EQ(FForm.Session().Grid().DimX, 16);
    EXPECT_EQ(Control<QLabel>(FForm, "Label4")->text(), "Opened Timesteps: 0");
}

TEST_F(ShellTest, ClosingReleasesTheListAndTheWindows) {
    Open(WriteSet("gyre", SmallField(2)));
    FForm.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FForm.Session().FileList().empty());
    EXPECT_EQ(FForm.ChildForms().size(), 0);
    Control<QSlider>(FForm, "Timebar")->setValue(1);  // no list: nothing happens
    EXPECT_TRUE(FForm.Session().Data().Empty());
}

struct TFailureRow {
    const char* Name;
    // A std::function lets each row throw a different type, which the table could not hold as a
    // value.
    std::function<void()> Raise;
    const char* Message;
};

class EventBoundaryTest : public ::testing::TestWithParam<TFailureRow> {};

TEST_P(EventBoundaryTest, FailureIsShownAndEndsTheEvent) {
    TMessageLog log;
    // The lambda reaches its return only if nothing was thrown, so a false result shows that the
    // exception ended the handler.
    const bool handled = RunEventHandler([] {
        GetParam().Raise();
        return true;
    });
    EXPECT_FALSE(handled);
    EXPECT_EQ(log.Messages(), QStringList{QString::fromUtf8(GetParam().Message)});
}

// The rows cover the three kinds of failure: the project's own error, another standard exception,
// and a thrown value with no text. The last one, 42, can only be shown as the fixed
// kUnknownErrorMessage.
INSTANTIATE_TEST_SUITE_P(
    Rows, EventBoundaryTest,
    ::testing::Values(
        TFailureRow{"ProjectError", [] { throw EQuorvelError("No correct header found!"); },
                    "No correct header found!"},
        TFailureRow{"StandardError", [] { throw std::out_of_range("index 7"); }, "index 7"},
        TFailureRow{"Anything", [] { throw 42; }, kUnknownErrorMessage}),
    [](const auto& info) { return std::string(info.param.Name); });

// A handler that returns false gives the same result as one that failed, so the return value alone
// does not reveal an error; the message does.
TEST(EventBoundary, HandledEventPassesItsResult) {
    EXPECT_TRUE(RunEventHandler([] { return true; }));
    EXPECT_FALSE(RunEventHandler([] { return false; }));
}

}  // namespace
