// Help → Keys and Mouse and Help → About.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QTextBrowser>

#include <string>

#include "tests/ui/shell_fixture.h"
#include "ui/application.h"
#include "ui/helpdialogs.h"

namespace {

// Checks the help texts and that the menu items open their windows. The text tests look for single
// phrases, so the wording around them is free to change. The menu tests trigger an action on the
// form from ShellTest and then search that form's children for the dialog.
class KeysAndMouseTest : public ::testing::TestWithParam<const char*> {};

TEST_P(KeysAndMouseTest, ListsTheGesture) {
    EXPECT_TRUE(KeysAndMouseText().contains(QString::fromUtf8(GetParam()))) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Gestures, KeysAndMouseTest,
                         ::testing::Values("Left drag", "Right drag", "Wheel", "+ / -",
                                           "Arrow keys", "Ctrl + left click", "Legend",
                                           "Fit To Page", "Space", "Page Up", "Ctrl+O"));

TEST(AboutText, ShowsVersionAndLicence) {
    const QString text = AboutText();
    EXPECT_TRUE(text.contains(QString::fromLatin1(kQuorvelVersion)));
    EXPECT_TRUE(text.contains("MIT License"));
    EXPECT_TRUE(text.contains("WITHOUT WARRANTY OF ANY KIND"));
}

struct THelpRow {
    const char* Name;
    const char* Item;  // the action's designer name
    const char* Title;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// beside the one from ShellTest.
class HelpMenuTest : public shell_test::ShellTest, public ::testing::WithParamInterface<THelpRow> {};

TEST_P(HelpMenuTest, ItemOpensItsWindow) {
    shell_test::Control<QAction>(FForm, GetParam().Item)->trigger();
    const QList<QDialog*> windows = FForm.findChildren<QDialog*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->windowTitle(), GetParam().Title);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_FALSE(windows[0]->findChild<QTextBrowser*>()->toPlainText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, HelpMenuTest,
                         ::testing::Values(THelpRow{"Keys", "KeysAndMouse1", kKeysAndMouseTitle},
                                           THelpRow{"About", "About1", kAboutTitle}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
