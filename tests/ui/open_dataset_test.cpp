// The open-dataset dialog: Browse loads the grid and finds the timestep
// files beside it by name; the list is ordered by caption text.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/dataset/test_files.h"
#include "tests/ui/shell_fixture.h"
#include "tools/fields.h"
#include "ui/application.h"
#include "ui/opendataset.h"

namespace {

// 4 x 3 points with two additional fields: 4 * 3 * 5 floats = 240 bytes per timestep.
TGridHeader SmallHeader() {
    // The header gives 4 * 3 * 1 = 12 points, and the five floats per point are three velocity
    // components plus the two additional fields. Timesteps says 2, yet the dialog accepts a set
    // with one file listed, so tests may write fewer or more files than this.
    TGridHeader header;
    header.DimX = 4;
    header.DimY = 3;
    header.DimZ = 1;
    header.AdditionalFields = 2;
    header.Timesteps = 2;
    header.TimestepDelta = 0.5f;
    return header;
}

// Points run with i fastest, so point 1 is (1, 0, 0) and point 4 is (0, 1, 0).
// BoxesAreReadAtBrowse relies on this order when it reads the x of point 1.
std::string SmallGridBytes(bool bigEndian = false) {
    const TGridHeader header = SmallHeader();
    std::vector<TVector3> points;
    for (int32_t j = 0; j < header.DimY; ++j)
        for (int32_t i = 0; i < header.DimX; ++i)
            points.push_back(Vector3(static_cast<float>(i), static_cast<float>(j), 0.0f));
    return EncodeGridFile(header, points, bigEndian);
}

// The size comes from the header, so it follows SmallHeader when that changes. The values are all
// zero bytes, which read the same in either byte order.
std::string TimestepBytes() {
    return std::string(static_cast<std::size_t>(TimestepFileSize(SmallHeader())), '\0');
}

QString Text(const std::string& path) {
    return FromFileName(path);
}

// Captions carry the folder part of the text in the edit, so tests compare with full paths except
// where the edit held a bare name.
std::vector<std::string> Captions(const TOpenDataSetDialog& dialog) {
    return dialog.FileNames();
}

// GoogleTest builds a new fixture for each test, so each one starts with its own folder, an empty
// log and a dialog without a grid.
class OpenDataSetDialogTest : public ::testing::Test {
protected:
    // Writes the grid file and timestep files (all of the right size) and
    // returns the grid file's path.
    std::string WriteSet(const std::string& gridName, const std::vector<std::string>& dataNames) {
        // Calls add to the same folder, so a test can lay several sets side by side and check that
        // a search picks only its own.
        const std::string grid = FFolder.File(gridName);
        WriteFile(grid, SmallGridBytes());
        for (const std::string& name : dataNames) WriteFile(FFolder.File(name), TimestepBytes());
        return grid;
    }

    // Browse, answering the file chooser with path.
    void Browse(const std::string& path) {
        // The path is captured by value because the dialog keeps the function after Browse has
        // returned. The click handler is called directly, so this works whether or not the dialog
        // is shown.
        FDialog.FChooseGridFile = [path](QWidget*) { return Text(path); };
        FDialog.BitBtn1Click();
    }

    std::string Path(const std::string& name) const { return FFolder.File(name); }

    // What a search that finds nothing says.
    QString NothingMatches(const std::string& stem) const {
        // The stem is the full grid path without its extension; for lonely.gri the message ends in
        // "lonely*.dat.".
        return QStringLiteral("No timestep files found: nothing matches ") + Text(Path(stem)) +
               QStringLiteral("*.dat.");
    }

    // Members are destroyed in reverse order: the dialog goes first, while the log and the folder
    // still exist.
    TScratchFolder FFolder;
    shell_test::TMessageLog FLog;
    TOpenDataSetDialog FDialog;
};

// The outer size includes the window frame; the client area inside it is designed as 543 x 463,
// which the next test builds on.
TEST_F(OpenDataSetDialogTest, FormHasTheDesignedControls) {
    EXPECT_EQ(FDialog.windowTitle(), "Open Dataset");
    EXPECT_EQ(OuterSize(&FDialog), QSize(551, 490));
    EXPECT_EQ(FDialog.GroupBox1->title(), "Grid File");
    EXPECT_EQ(FDialog.GroupBox2->title(), "Data Files");
    EXPECT_EQ(FDialog.BitBtn1->text(), "&Browse");
    EXPECT_EQ(FDialog.ReverseBox->text(), "Reverse Bytes");
    EXPECT_EQ(FDialog.HurricaneBox->text(), "Hurricane-Hack");
    EXPECT_EQ(FDialog.BitBtn4->text(), "&Clear");
    EXPECT_EQ(FDialog.BitBtn2->text(), "&Automatic");
    EXPECT_EQ(FDialog.BitBtn3->text(), "Add &Files");
    EXPECT_EQ(FDialog.Ok->text(), "&Ok");
    EXPECT_EQ(FDialog.Button2->text(), "&Cancel");
    EXPECT_TRUE(FDialog.Ok->isDefault());
    EXPECT_FALSE(FDialog.ReverseBox->isChecked());
    EXPECT_FALSE(FDialog.HurricaneBox->isChecked());
    EXPECT_TRUE(FDialog.GridFileEdit->text().isEmpty());
    EXPECT_EQ(FDialog.FGrid.DimX, 0);
    EXPECT_EQ(FDialog.FGrid.PointCount(), 0u);

    QTreeWidget* list = FDialog.DataFileList;
    EXPECT_EQ(list->headerItem()->text(0), "FileName");
    EXPECT_EQ(list->headerItem()->text(1), "Size");
    EXPECT_EQ(list->columnWidth(0), 350);
    EXPECT_EQ(list->columnWidth(1), 100);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_FALSE(list->header()->sectionsClickable());
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(OpenDataSetDialogTest, ControlsFollowTheirAnchorsWhenResized) {
    FDialog.show();
    EXPECT_EQ(OuterSize(&FDialog), QSize(551, 490));
    // Frames differ between platforms while the outer size is fixed, so the client area may differ
    // from the design. With a frame taking 8 x 27 pixels, 551 - 8 = 543 and 490 - 27 = 463 and
    // growth is zero; with a thinner one the list takes up the rest.
    const QSize growth = FDialog.size() - QSize(543, 463);
    EXPECT_EQ(FDialog.DataFileList->geometry(), QRect(QPoint(16, 48), QSize(511, 261) + growth));
    const QRect okBefore = FDialog.Ok->geometry();
    const QRect listBefore = FDialog.DataFileList->geometry();
    const QRect editBefore = FDialog.GridFileEdit->geometry();
    // One resize tells the anchors apart: Ok moves with the bottom right corner, the list grows
    // both ways, the edit only widens, and the check boxes stay where they were designed.
    FDialog.resize(FDialog.size() + QSize(40, 30));
    EXPECT_EQ(FDialog.Ok->geometry(), okBefore.translated(40, 30));
    EXPECT_EQ(FDialog.DataFileList->geometry().size(), listBefore.size() + QSize(40, 30));
    EXPECT_EQ(FDialog.DataFileList->geometry().topLeft(), listBefore.topLeft());
    EXPECT_EQ(FDialog.GridFileEdit->geometry().size(), editBefore.size() + QSize(40, 0));
    EXPECT_EQ(FDialog.ReverseBox->pos(), QPoint(24, 56));
    EXPECT_EQ(FDialog.HurricaneBox->pos(), QPoint(136, 56));
}

TEST_F(OpenDataSetDialogTest, BrowseLoadsTheGridListsItsTimestepFilesAndEndsWithOk) {
    // The files are written in descending order, so the ascending list below doesn't just repeat
    // the order of writing, and other.dat lacks the prefix "run" and must stay out.
    const std::string grid = WriteSet("run.gri", {"run0002.dat", "run0001.dat", "other.dat"});
    FDialog.show();
    Browse(grid);

    // A loaded grid together with at least one file found is enough to close the dialog as if Ok
    // had been pressed.
    EXPECT_EQ(FDialog.result(), QDialog::Accepted);
    EXPECT_FALSE(FDialog.isVisible());
    EXPECT_EQ(FDialog.GridFileEdit->text(), Text(grid));
    EXPECT_EQ(FDialog.FGrid.DimX, 4);
    EXPECT_EQ(FDialog.FGrid.DimY, 3);
    EXPECT_EQ(FDialog.FGrid.PointCount(), 12u);
    EXPECT_EQ(Captions(FDialog),
              (std::vector<std::string>{Path("run0001.dat"), Path("run0002.dat")}));
    ASSERT_EQ(FDialog.DataFileList->topLevelItemCount(), 2);
    EXPECT_EQ(FDialog.DataFileList->topLevelItem(0)->text(1), "240 bytes");
    EXPECT_EQ(FDialog.DataFileList->topLevelItem(1)->text(1), "240 bytes");
}

// Both the prefix and the extension differ in case here, while the captions keep the spelling on
// disk. The expected order holds by code point (R before r) and also where case weighs less than
// the digits (1 before 2).
TEST_F(OpenDataSetDialogTest, NamesMatchIgnoringCase) {
    const std::string grid = WriteSet("Run.GRI", {"RUN0001.DAT", "run0002.Dat"});
    Browse(grid);
    EXPECT_EQ(Captions(FDialog),
              (std::vector<std::string>{Path("RUN0001.DAT"), Path("run0002.Dat")}));
}

TEST_F(OpenDataSetDialogTest, DirectoriesHiddenFilesAndLinksToDirectoriesAreSkipped) {
    const std::string grid = WriteSet(".run.gri", {".run0001.dat"});
    std::filesystem::create_directory(Path(".run0002.dat"));
    WriteSet("flow.gri", {"flow0001.dat"});
    std::filesystem::create_directory(Path("flow0002.dat"));
    std::filesystem::create_directory_symlink(Path("flow0002.dat"), Path("flow0003.dat"));
    // A link counts as what it points to: this one leads to a regular file and is listed, whereas
    // the link to a directory above and the dangling one below are skipped.
    std::filesystem::create_symlink(Path("flow0001.dat"), Path("flow0004.dat"));
    std::filesystem::create_symlink(Path("missing"), Path("flow0005.dat"));

    // The hidden grid file's only timestep file is hidden too: nothing is found.
    FDialog.show();
    Browse(grid);
    EXPECT_EQ(FDialog.DataFileList->topLevelItemCount(), 0);
    EXPECT_TRUE(FDialog.isVisible());

    // The stem is now "flow", so only the flow files are candidates and the .run entries play no
    // part.
    Browse(Path("flow.gri"));
    EXPECT_EQ(Captions(FDialog),
              (std::vector<std::string>{Path("flow0001.dat"), Path("flow0004.dat")}));
}

// Read as a pattern, "[1]" would match a plain 1 and "?" any character, so run1x0001.dat would be
// listed as well. run[1]x0001.dat catches the case where only "?" is taken as a wildcard.
TEST_F(OpenDataSetDialogTest, BracketsAndWildcardsInNamesAreTakenLiterally) {
    const std::string grid =
        WriteSet("run[1]?.gri", {"run[1]?0001.dat", "run1x0001.dat", "run[1]x0001.dat"});
    Browse(grid);
    EXPECT_EQ(Captions(FDialog), (std::vector<std::string>{Path("run[1]?0001.dat")}));
}

// A match needs room for both parts: "run.d" and ".dat" take 5 + 4 = 9 characters, but run.dat has
// only 7.
TEST_F(OpenDataSetDialogTest, PrefixAndSuffixMustNotOverlap) {
    // "run.d" + "*.dat" does not match run.dat, although it begins with
    // "run.d" and ends with ".dat".
    const std::string grid = WriteSet("run.d.gri", {"run.dat"});
    FDialog.show();
    Browse(grid);
    EXPECT_EQ(FDialog.DataFileList->topLevelItemCount(), 0);
    EXPECT_TRUE(FDialog.isVisible());
}

// A search without a result reports a message and leaves the earlier list alone, even though
// Browse has by then put the new grid's name in the edit.
TEST_F(OpenDataSetDialogTest, NothingFoundKeepsTheListAndTheDialogOpen) {
    const std::string grid = WriteSet("run.gri", {"run0001.dat"});
    WriteSet("lonely.gri", {});
    Browse(grid);
    ASSERT_EQ(FDialog.DataFileList->topLevelItemCount(), 1);

    FDialog.show();
    Browse(Path("lonely.gri"));
    EXPECT_TRUE(FDialog.isVisible());
    EXPECT_EQ(FDialog.GridFileEdit->text(), Text(Path("lonely.gri")));
    EXPECT_EQ(Captions(FDialog), (std::vector<std::string>{Path("run0001.dat")}));
    EXPECT_EQ(FLog.Messages(), QStringList{NothingMatches("lonely")});

    // Automatic goes by the text alone, so the grid file need not exist. The failed search adds a
    // second message to the one from Browse.
    FDialog.GridFileEdit->setText(Text(Path("nothing.gri")));
    FDialog.BitBtn2Click();
    EXPECT_TRUE(FDialog.isVisible());
    EXPECT_EQ(Captions(FDialog), (std::vector<std::string>{Path("run0001.dat")}));
    EXPECT_EQ(FLog.Messages().size(), 2);
}

// Loading must fail before the dialog changes anything, otherwise the edit, the list and the grid
// would no longer belong together.
TEST_F(OpenDataSetDialogTest, AWrongHeaderKeepsEditListAndGrid) {
    const std::string grid = WriteSet("run.gri", {"run0001.dat"});
    Browse(grid);
    const TGridData loaded = FDialog.FGrid;
    std::string bad = SmallGridBytes();
    // Six bytes are replaced by six, so the file keeps its length and only the header text is
    // wrong.
    bad.replace(0, 6, "XXXXXX");
    WriteFile(Path("bad.gri"), bad);
    // This file would be found by a search for "bad", so the unchanged list below shows that no
    // search followed the failed load.
    WriteFile(Path("bad0001.dat"), TimestepBytes());

    FDialog.FChooseGridFile = [this](QWidget*) { return Text(Path("bad.gri")); };
    // Called directly, the handler lets the exception through to the test. When a key press starts
    // the load, as in EnterOnABadPathKeepsTheDialogOpenWithoutAGrid, the failure arrives in the
    // message log instead.
    try {
        FDialog.BitBtn1Click();
        FAIL() << "a wrong header was accepted";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(), "No correct header found!");
    }
    EXPECT_EQ(FDialog.GridFileEdit->text(), Text(grid));
    EXPECT_EQ(Captions(FDialog), (std::vector<std::string>{Path("run0001.dat")}));
    EXPECT_EQ(FDialog.FGrid.Points, loaded.Points);
}

TEST_F(OpenDataSetDialogTest, CancelledChooserChangesNothing) {
    FDialog.show();
    // An empty string is how the chooser reports that the user cancelled.
    FDialog.FChooseGridFile = [](QWidget*) { return QString(); };
    FDialog.BitBtn1Click();
    EXPECT_TRUE(FDialog.isVisible());
    EXPECT_TRUE(FDialog.GridFileEdit->text().isEmpty());
    EXPECT_EQ(FDialog.FGrid.PointCount(), 0u);
}

// flow.gri is never written: Automatic only derives the stem from the text and doesn't open the
// grid.
TEST_F(OpenDataSetDialogTest, AutomaticAfterTypingAnotherNameListsThatNameWithoutLoading) {
    WriteFile(Path("flow0001.dat"), TimestepBytes());
    FDialog.show();
    FDialog.GridFileEdit->setText(Text(Path("flow.gri")));
    FDialog.BitBtn2Click();
    EXPECT_EQ(Captions(FDialog), (std::vector<std::string>{Path("flow0001.dat")}));
    EXPECT_EQ(FDialog.FGrid.PointCount(), 0u);  // the grid comes from Browse only
    // Without a grid there is no data set to end with.
    EXPECT_TRUE(FDialog.isVisible());
    EXPECT_NE(FDialog.result(), QDialog::Accepted);
}

TEST_F(OpenDataSetDialogTest, EnterOnATypedPathLoadsItAsBrowseDoes) {
    const std::string grid = WriteSet("run.gri", {"run0001.dat"});
    FDialog.show();
    // QDialog uses 0 for Rejected and 1 for Accepted, and a new dialog already holds 0. Starting
    // from -1 makes it visible whether anything has set a result.
    FDialog.setResult(-1);
    FDialog.GridFileEdit->setFocus();
    FDialog.GridFileEdit->setText(Text(grid));
    // Ok is disabled until a grid is loaded, so Return can't end the dialog through the default
    // button alone; it has to load the typed path first.
    QTest::keyClick(FDialog.GridFileEdit, Qt::Key_Return);
    EXPECT_EQ(FDialog.result(), QDialog::Accepted);
    EXPECT_EQ(FDialog.FGrid.DimX, 4);
    EXPECT_EQ(FDialog.FGridFile, Text(grid));
    EXPECT_EQ(Captions(FDialog), (std::vector<std::string>{Path("run0001.dat")}));
}

TEST_F(OpenDataSetDialogTest, EnterOnABadPathKeepsTheDialogOpenWithoutAGrid) {
    FDialog.show();
    FDialog.setResult(-1);
    FDialog.GridFileEdit->setFocus();
    FDialog.GridFileEdit->setText(Text(Path("missing.gri")));
    QTest::keyClick(FDialog.GridFileEdit, Qt::Key_Return);
    EXPECT_TRUE(FDialog.isVisible());
    // The result is still -1, so the failed load neither accepted nor rejected the dialog.
    EXPECT_EQ(FDialog.result(), -1);
    EXPECT_EQ(FDialog.FGrid.PointCount(), 0u);
    ASSERT_EQ(FLog.Messages().size(), 1);  // the loader's message
    EXPECT_FALSE(FDialog.Ok->isEnabled());
}

// Empty text is not treated as a path: there is no load, no search and hence no message.
TEST_F(OpenDataSetDialogTest, EnterOnAnEmptyEditDoesNothing) {
    FDialog.show();
    FDialog.setResult(-1);
    FDialog.GridFileEdit->setFocus();
    QTest::keyClick(FDialog.GridFileEdit, Qt::Key_Return);
    EXPECT_TRUE(FDialog.isVisible());
    EXPECT_EQ(FDialog.result(), -1);
    EXPECT_TRUE(FLog.Messages().isEmpty());
}

TEST_F(OpenDataSetDialogTest, ABareNameIsSearchedInTheCurrentFolderAndListedBare) {
    WriteSet("run.gri", {"run0001.dat"});
    const std::filesystem::path earlier = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back right after the search
    // and the other tests see the earlier one.
    std::filesystem::current_path(FFolder.Path());
    // "run" has neither a folder nor an extension: the stem stays "run", the folder part is empty,
    // and the caption therefore has no path in front.
    FDialog.GridFileEdit->setText(QStringLiteral("run"));
    FDialog.BitBtn2Click();
    std::filesystem::current_path(earlier);
    EXPECT_EQ(Captions(FDialog), (std::vector<std::string>{"run0001.dat"}));
}

TEST_F(OpenDataSetDialogTest, BoxesAreReadAtBrowse) {
    const std::string grid = Path("big.gri");
    WriteFile(grid, SmallGridBytes(/*bigEndian=*/true));
    // The box has to be set before Browse, which reads it while loading. A 32-bit 4 with its bytes
    // swapped is 67108864, so DimX 4 shows that the header was reversed, and the x of point 1
    // shows the same for the points.
    FDialog.ReverseBox->setChecked(true);
    Browse(grid);
    EXPECT_EQ(FDialog.FGrid.DimX, 4);
    EXPECT_FLOAT_EQ((*FDialog.FGrid.Points)[1].x, 1.0f);
}

TEST_F(OpenDataSetDialogTest, ClearEmptiesTheList) {
    Browse(WriteSet("run.gri", {"run0001.dat", "run0002.dat"}));
    FDialog.BitBtn4Click();
    EXPECT_EQ(FDialog.DataFileList->topLevelItemCount(), 0);
}

TEST_F(OpenDataSetDialogTest, OkWithoutAGridDoesNothing) {
    FDialog.show();
    FDialog.setResult(-1);
    EXPECT_FALSE(FDialog.Ok->isEnabled());
    // The direct call gets past the disabled button, so this checks that the handler itself also
    // refuses to end without a grid.
    FDialog.OkClick();
    EXPECT_TRUE(FDialog.isVisible());
    EXPECT_EQ(FDialog.result(), -1);
}

// Only the grid is required: the dialog can end with Accepted and an empty list, and whoever uses
// the result must allow for no files.
TEST_F(OpenDataSetDialogTest, OkIsEnabledOnceAGridIsLoaded) {
    WriteSet("lonely.gri", {});
    FDialog.show();
    Browse(Path("lonely.gri"));
    EXPECT_EQ(FLog.Messages(), QStringList{NothingMatches("lonely")});
    EXPECT_TRUE(FDialog.Ok->isEnabled());
    FDialog.OkClick();
    EXPECT_EQ(FDialog.result(), QDialog::Accepted);
    EXPECT_TRUE(FDialog.FileNames().empty());
}

TEST(OpenDataSetDialogClose, EscapeCancels) {
    TOpenDataSetDialog dialog;
    dialog.show();
    dialog.setResult(-1);
    dialog.GridFileEdit->setFocus();
    QTest::keyClick(dialog.GridFileEdit, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(OpenDataSetDialogClose, TitleBarCloseCountsAsCancel) {
    TOpenDataSetDialog dialog;
    dialog.show();
    dialog.setResult(-1);
    // QDialog turns a close into a reject only while it is visible, so the dialog has to be shown
    // first.
    dialog.close();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(OpenDataSetDialogClose, CancelButtonRejects) {
    TOpenDataSetDialog dialog;
    dialog.show();
    dialog.setResult(-1);
    // Clicking the button itself, not calling a handler, also covers its connection to the dialog.
    dialog.Button2->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Ordering of the list: by caption, locale-aware and case-sensitive, with
// digits compared as text.
struct TOrderRow {
    // Name becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* Name;
    const char* Locale;
    std::vector<std::string> Files;
    std::vector<std::string> Expected;
};

class CaptionOrderTest : public ::testing::TestWithParam<TOrderRow> {
protected:
    // The default locale is shared by the whole process, so it is saved here and restored in
    // TearDown, which runs even if the test's checks fail. The dialog is created in the test body,
    // not as a member, so that it comes into being under the row's locale.
    void SetUp() override {
        FEarlierLocale = QLocale();
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam().Locale)));
    }
    void TearDown() override { QLocale::setDefault(FEarlierLocale); }

    QLocale FEarlierLocale;
};

TEST_P(CaptionOrderTest, ListIsSortedByCaption) {
    TScratchFolder folder;
    WriteFile(folder.File("run.gri"), SmallGridBytes());
    std::vector<std::string> expected;
    for (const std::string& name : GetParam().Files) WriteFile(folder.File(name), TimestepBytes());
    // Every caption starts with the same folder, so the file names alone decide the order.
    for (const std::string& name : GetParam().Expected) expected.push_back(folder.File(name));

    TOpenDataSetDialog dialog;
    // Capturing by reference is enough because folder is declared before dialog and outlives it.
    dialog.FChooseGridFile = [&](QWidget*) { return FromFileName(folder.File("run.gri")); };
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.FileNames(), expected);
}

// As text, run10 comes before run2 because 1 is less than 2. English places a, A, b, while C goes
// by code point: A is 65, a is 97, b is 98. The German row has ä directly after a, although its
// code point, 228, lies beyond that of z, 122.
INSTANTIATE_TEST_SUITE_P(Rows, CaptionOrderTest,
                         ::testing::Values(TOrderRow{"DigitsAsText",
                                                     "en_US",
                                                     {"run2.dat", "run10.dat"},
                                                     {"run10.dat", "run2.dat"}},
                                           TOrderRow{"LowerBeforeUpperInEnglish",
                                                     "en_US",
                                                     {"runb.dat", "runA.dat", "runa.dat"},
                                                     {"runa.dat", "runA.dat", "runb.dat"}},
                                           TOrderRow{"CodePointsInC",
                                                     "C",
                                                     {"runb.dat", "runA.dat", "runa.dat"},
                                                     {"runA.dat", "runa.dat", "runb.dat"}},
                                           TOrderRow{"AccentAfterBaseLetterInGerman",
                                                     "de_DE",
                                                     {"runz.dat", "runä.dat", "runa.dat"},
                                                     {"runa.dat", "runä.dat", "runz.dat"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
