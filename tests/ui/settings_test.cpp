// Settings kept between runs, always in a temporary file here: recent data
// sets, the Browse folder and the main window's geometry.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <string>

#include "tests/ui/shell_fixture.h"
#include "ui/settings.h"

namespace {

using shell_test::Control;
using shell_test::ShellTest;
using shell_test::SmallField;
using shell_test::TMessageLog;

// The last member stays false in every entry of these tests; only the reverse flag is varied.
TRecentDataSet Entry(const char* path, bool reverse = false) {
    return {QString::fromLatin1(path), reverse, false};
}

struct TRecentRow {
    const char* Name;
    QList<TRecentDataSet> Before;
    TRecentDataSet Added;
    QList<TRecentDataSet> After;
};

class RecentListTest : public ::testing::TestWithParam<TRecentRow> {};

TEST_P(RecentListTest, NewestFirstWithoutDuplicatesAtMostEight) {
    EXPECT_EQ(WithRecent(GetParam().Before, GetParam().Added), GetParam().After);
}

// The front of the list is the newest entry, so Numbered(8) runs from /d/0.gri to /d/7.gri, its
// oldest, and Numbered(7) is the same list without that oldest entry.
QList<TRecentDataSet> Numbered(int count) {
    QList<TRecentDataSet> list;
    for (int n = 0; n < count; ++n) list.append({QStringLiteral("/d/%1.gri").arg(n), false, false});
    return list;
}

// In the reopened row the path alone decides that two entries are the same: the flag differs, the
// new flag wins and the list stays at two. In the last row a ninth entry pushes out /d/7.gri,
// leaving the new one and /d/0.gri to /d/6.gri.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecentListTest,
    ::testing::Values(
        TRecentRow{"First", {}, Entry("/d/a.gri"), {Entry("/d/a.gri")}},
        TRecentRow{"NewestInFront", {Entry("/d/a.gri")}, Entry("/d/b.gri"),
                   {Entry("/d/b.gri"), Entry("/d/a.gri")}},
        TRecentRow{"ReopenedMovesToFrontWithItsNewChoices",
                   {Entry("/d/a.gri"), Entry("/d/b.gri")}, Entry("/d/b.gri", true),
                   {Entry("/d/b.gri", true), Entry("/d/a.gri")}},
        TRecentRow{"OldestDropsBeyondEight", Numbered(8), Entry("/d/new.gri"),
                   QList<TRecentDataSet>{Entry("/d/new.gri")} + Numbered(7)}),
    [](const auto& info) { return std::string(info.param.Name); });

class SettingsTest : public ShellTest {
protected:
    // Only names a file in the scratch folder and creates nothing, which the test without settings
    // relies on.
    QString SettingsFile() const { return FromFileName(Path("settings.ini")); }
};

TEST_F(SettingsTest, ValuesSurviveANewStore) {
    {
        // The block ends this store before the second one is made, so the values must outlive the
        // object that wrote them.
        auto settings = TSettings::AtFile(SettingsFile());
        // One entry with the reverse flag and one without, so that a flag lost or applied to the
        // whole list would show.
        settings->SetRecentDataSets({Entry("/d/a.gri", true), Entry("/d/b.gri")});
        settings->SetBrowseFolder(QStringLiteral("/d/runs"));
        settings->SetMainWindowGeometry(QByteArray("geometry"));
    }
    auto settings = TSettings::AtFile(SettingsFile());
    EXPECT_EQ(settings->RecentDataSets(),
              (QList<TRecentDataSet>{Entry("/d/a.gri", true), Entry("/d/b.gri")}));
    EXPECT_EQ(settings->BrowseFolder(), "/d/runs");
    EXPECT_EQ(settings->MainWindowGeometry(), QByteArray("geometry"));
}

TEST_F(SettingsTest, AnOpenedDataSetIsRememberedForTheNextRun) {
    FForm.UseSettings(TSettings::AtFile(SettingsFile()));
    const std::string grid = WriteSet("gyre", SmallField(2));
    Open(grid);
    ASSERT_EQ(FForm.RecentDataSets().size(), 1);
    EXPECT_EQ(FForm.RecentDataSets()[0].GridFile, FromFileName(grid));
    FForm.close();

    TForm1 next;
    next.UseSettings(TSettings::AtFile(SettingsFile()));
    EXPECT_EQ(next.RecentDataSets(), FForm.RecentDataSets());
    ASSERT_EQ(Control<QMenu>(next, "Recent1")->actions().size(), 1);
    EXPECT_TRUE(Control<QMenu>(next, "Recent1")->isEnabled());
    EXPECT_EQ(TSettings::AtFile(SettingsFile())->BrowseFolder(), FromFileName(FFolder.Path().string()));

    Control<QMenu>(next, "Recent1")->actions()[0]->trigger();
    EXPECT_EQ(next.Session().FileList().size(), 2u);
    EXPECT_EQ(next.ChildForms().size(), 1);
}

TEST_F(SettingsTest, TheViewChoicesOfNewWindowsAreKeptForTheNextRun) {
    // These choices are shared by the whole process, not kept per window, so they are saved here
    // and put back at the end to leave other tests unaffected.
    const TNewWindowChoices before = NewWindowChoices();
    FForm.UseSettings(TSettings::AtFile(SettingsFile()));
    SetNewWindowChoices({true, true, true});  // as the last toggles in a window leave them
    FForm.close();
    // Cleared after closing, so that the true values expected below can only come from the
    // settings file.
    SetNewWindowChoices({});

    TForm1 next;
    next.UseSettings(TSettings::AtFile(SettingsFile()));
    EXPECT_TRUE(NewWindowChoices().YAxisUp);
    EXPECT_TRUE(NewWindowChoices().FillEmptyRegions);
    EXPECT_TRUE(NewWindowChoices().SmoothBackground);
    // Reached even when a check above fails, since EXPECT, unlike ASSERT, does not leave the test.
    SetNewWindowChoices(before);
}

TEST_F(SettingsTest, TheMainWindowOpensWhereItWasClosed) {
    FForm.UseSettings(TSettings::AtFile(SettingsFile()));
    // Size and position are both changed after the window was shown; a window that merely opened
    // at its default place would not match.
    FForm.SetWindowTo640x4801Click();
    FForm.move(40, 30);
    // Taken before closing, while the window is still on the screen.
    const QRect closedAt = FForm.frameGeometry();
    FForm.close();

    TForm1 next;
    // The settings go in before show(), so that the stored place applies when the window appears.
    next.UseSettings(TSettings::AtFile(SettingsFile()));
    next.show();
    EXPECT_EQ(next.frameGeometry(), closedAt);
}

TEST_F(SettingsTest, AMissingRecentDataSetIsRemovedWithAMessage) {
    const std::string grid = WriteSet("gyre", SmallField(2));
    Open(grid);
    std::filesystem::remove(grid);
    TMessageLog log;
    Control<QMenu>(FForm, "Recent1")->actions().at(0)->trigger();
    EXPECT_EQ(log.Messages(), QStringList{QStringLiteral("The data set ") + FromFileName(grid) +
                                          QStringLiteral(" no longer exists; it was removed "
                                                         "from the recent data sets.")});
    EXPECT_TRUE(FForm.RecentDataSets().isEmpty());
    EXPECT_FALSE(Control<QMenu>(FForm, "Recent1")->isEnabled());
}

TEST_F(SettingsTest, WithoutSettingsNothingIsWritten) {
    // UseSettings is not called in this test, so closing has no store to write to.
    Open(WriteSet("gyre", SmallField(2)));
    FForm.close();
    EXPECT_FALSE(std::filesystem::exists(Path("settings.ini")));
    EXPECT_EQ(FForm.RecentDataSets().size(), 1);  // this run still lists it
}

}  // namespace
