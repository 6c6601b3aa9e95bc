// Playback: every tick shows the next timestep in every window, from the
// array the worker loaded; the end loops or stops; a bad timestep stops it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <cstdio>

#include "tests/ui/shell_fixture.h"
#include "ui/playback.h"
#include "ui/visform.h"

namespace {

using shell_test::ShellTest;
using shell_test::TimestepPath;
using shell_test::SameValues;
using shell_test::SmallField;

class PlaybackTest : public ShellTest {
protected:
    void OpenSteps(int count) {
        FGridPath = WriteSet("gyre", SmallField(count));
        Open(FGridPath);
        FForm.NewWindow1Click();
    }

    TDataSet Step(int n) const {
        return LoadDataSet(TimestepPath(FGridPath, n), FForm.FGrid, false, false);
    }

    std::string FGridPath;
};

TEST_F(PlaybackTest, EachTickShowsTheNextTimestepInEveryWindow) {
    OpenSteps(4);
    TPlayback& playback = *FForm.Playback();
    playback.Play();
    EXPECT_TRUE(playback.Playing());
    EXPECT_EQ(FForm.PlayButton->text(), "&Pause");
    const char* times[] = {"0", "0.1", "0.2", "0.3"};  // the generator's delta is 0.1
    for (int expected = 1; expected <= 3; ++expected) {
        playback.Tick();
        EXPECT_EQ(FForm.Timebar->value(), expected);
        EXPECT_TRUE(SameValues(FForm.FData, Step(expected)));
        for (TQuorvelForm* form : FForm.ChildForms()) EXPECT_TRUE(form->Model().Data().SameArray(FForm.FData));
        EXPECT_EQ(FForm.TimeLabel->text(), QStringLiteral("Timestep %1 of 4, t = %2")
                                               .arg(expected)
                                               .arg(times[expected]));
    }
    playback.Pause();
    EXPECT_EQ(FForm.PlayButton->text(), "&Play");
}

struct TEndRow {
    const char* Name;
    bool Loop;
    int PositionAfter;
    bool PlayingAfter;
};

class PlaybackEndTest : public PlaybackTest, public ::testing::WithParamInterface<TEndRow> {};

TEST_P(PlaybackEndTest, TheEndLoopsOrStops) {
    OpenSteps(3);
    FForm.LoopBox->setChecked(GetParam().Loop);
    FForm.Timebar->setValue(2);
    FForm.Playback()->Play();
    FForm.Playback()->Tick();
    EXPECT_EQ(FForm.Timebar->value(), GetParam().PositionAfter);
    EXPECT_EQ(FForm.Playback()->Playing(), GetParam().PlayingAfter);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlaybackEndTest,
                         ::testing::Values(TEndRow{"Loop", true, 0, true},
                                           TEndRow{"Stop", false, 2, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PlaybackTest, ABadTimestepStopsPlaybackWithItsMessage) {
    OpenSteps(4);
    WriteFile(TimestepPath(FGridPath, 2), "short");
    FForm.Playback()->Play();
    FForm.Playback()->Tick();
    const TDataSet shown = FForm.FData;
    try {
        FForm.Playback()->Tick();
        FAIL() << "a wrong-size timestep was shown";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Dataset File ") +
                                                       FromFileName(TimestepPath(FGridPath, 2)) +
                                                       QStringLiteral(" has wrong size!"));
    }
    EXPECT_FALSE(FForm.Playback()->Playing());
    EXPECT_EQ(FForm.Timebar->value(), 1);
    EXPECT_TRUE(FForm.FData.SameArray(shown));
}

TEST_F(PlaybackTest, AMovedTrackBarIsFollowed) {
    OpenSteps(5);
    FForm.Playback()->Play();  // prefetches timestep 1
    FForm.Timebar->setValue(3);
    FForm.Playback()->Tick();
    EXPECT_EQ(FForm.Timebar->value(), 4);
    EXPECT_TRUE(SameValues(FForm.FData, Step(4)));
}

TEST_F(PlaybackTest, ControlsSetRateAndToggle) {
    OpenSteps(2);
    FForm.FpsBox->setValue(25);
    EXPECT_EQ(FForm.Playback()->FramesPerSecond(), 25);
    EXPECT_EQ(FForm.FpsBox->value(), 25);
    EXPECT_EQ(FForm.PlayPause1->shortcut(), QKeySequence(Qt::Key_Space));
    FForm.PlayPause1->trigger();
    EXPECT_TRUE(FForm.Playback()->Playing());
    FForm.PlayButton->click();
    EXPECT_FALSE(FForm.Playback()->Playing());
}

TEST_F(PlaybackTest, SpaceInAViewTogglesPlayback) {
    OpenSteps(3);
    FForm.activateWindow();
    QApplication::setActiveWindow(&FForm);
    TQuorvelForm* view = FForm.ChildForms().at(0);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(FForm.Playback()->Playing());
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_FALSE(FForm.Playback()->Playing());
}

TEST_F(PlaybackTest, NothingToPlayWithoutTwoTimesteps) {
    OpenSteps(1);
    FForm.Playback()->Play();
    EXPECT_FALSE(FForm.Playback()->Playing());
}

TEST_F(ShellTest, TimeLabelShowsTheTimestepAndItsTime) {
    EXPECT_EQ(FForm.TimeLabel->text(), "No timesteps");
    TFieldOptions options = SmallField(3);
    options.TimestepDelta = 0.1f;
    Open(WriteSet("gyre", options));
    EXPECT_EQ(FForm.TimeLabel->text(), "Timestep 0 of 3, t = 0");
    FForm.Timebar->setValue(2);
    EXPECT_EQ(FForm.TimeLabel->text(), "Timestep 2 of 3, t = 0.2");
}

}  // namespace
