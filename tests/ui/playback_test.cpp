// Playback: every tick shows the next timestep in every window, from the
// array the worker loaded; the end loops or stops; a bad timestep stops it;
// no more than two timestep arrays are held at once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "tests/ui/shell_fixture.h"
#include "ui/playback.h"
#include "ui/visform.h"

namespace {

using shell_test::Control;
using shell_test::ShellTest;
using shell_test::TimestepPath;
using shell_test::SameValues;
using shell_test::SmallField;

class PlaybackTest : public ShellTest {
protected:
    // The set has to be written before Open, which answers the dialog with its path. Opening gives
    // one child window and the click asks for another, so that checks over ChildForms() cover more
    // than a single view.
    void OpenSteps(int count) {
        FGridPath = WriteSet("gyre", SmallField(count));
        Open(FGridPath);
        FForm.NewWindow1Click();
    }

    TDataSet Step(int n) const {
        return LoadDataSet(TimestepPath(FGridPath, n), FForm.Session().Grid(), false, false);
    }

    std::string FGridPath;
};

TEST_F(PlaybackTest, EachTickShowsTheNextTimestepInEveryWindow) {
    OpenSteps(4);
    TPlayback& playback = *FForm.Playback();
    playback.Play();
    EXPECT_TRUE(playback.Playing());
    EXPECT_EQ(Control<QPushButton>(FForm, "PlayButton")->text(), "&Pause");
    const char* times[] = {"0", "0.1", "0.2", "0.3"};  // the generator's delta is 0.1
    for (int expected = 1; expected <= 3; ++expected) {
        playback.Tick();
        EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->value(), expected);
        EXPECT_TRUE(SameValues(FForm.Session().Data(), Step(expected)));
        for (TQuorvelForm* form : FForm.ChildForms()) EXPECT_TRUE(form->Model().Data().SameArray(FForm.Session().Data()));
        EXPECT_EQ(Control<QLabel>(FForm, "TimeLabel")->text(), QStringLiteral("Timestep %1 of 4, t = %2")
                                               .arg(expected)
                                               .arg(times[expected]));
    }
    playback.Pause();
    EXPECT_EQ(Control<QPushButton>(FForm, "PlayButton")->text(), "&Play");
}

// One tick from the last index of a three-step set; PositionAfter is the track bar value that
// follows.
struct TEndRow {
    const char* Name;
    bool Loop;
    int PositionAfter;
    bool PlayingAfter;
};

// PlaybackTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class PlaybackEndTest : public PlaybackTest, public ::testing::WithParamInterface<TEndRow> {};

TEST_P(PlaybackEndTest, TheEndLoopsOrStops) {
    OpenSteps(3);
    Control<QCheckBox>(FForm, "LoopBox")->setChecked(GetParam().Loop);
    Control<QSlider>(FForm, "Timebar")->setValue(2);
    FForm.Playback()->Play();
    FForm.Playback()->Tick();
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->value(), GetParam().PositionAfter);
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
    const TDataSet shown = FForm.Session().Data();
    try {
        FForm.Playback()->Tick();
        FAIL() << "a wrong-size timestep was shown";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Dataset File ") +
                                                       FromFileName(TimestepPath(FGridPath, 2)) +
                                                       QStringLiteral(" has wrong size!"));
    }
    EXPECT_FALSE(FForm.Playback()->Playing());
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->value(), 1);
    EXPECT_TRUE(FForm.Session().Data().SameArray(shown));
}

TEST_F(PlaybackTest, AMovedTrackBarIsFollowed) {
    OpenSteps(5);
    FForm.Playback()->Play();  // prefetches timestep 1
    Control<QSlider>(FForm, "Timebar")->setValue(3);
    FForm.Playback()->Tick();
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->value(), 4);
    EXPECT_TRUE(SameValues(FForm.Session().Data(), Step(4)));
}

TEST_F(PlaybackTest, ControlsSetRateAndToggle) {
    OpenSteps(2);
    Control<QSpinBox>(FForm, "FpsBox")->setValue(25);
    EXPECT_EQ(FForm.Session().FramesPerSecond(), 25);
    EXPECT_EQ(Control<QSpinBox>(FForm, "FpsBox")->value(), 25);
    EXPECT_EQ(Control<QAction>(FForm, "PlayPause1")->shortcut(), QKeySequence(Qt::Key_Space));
    Control<QAction>(FForm, "PlayPause1")->trigger();
    EXPECT_TRUE(FForm.Playback()->Playing());
    Control<QPushButton>(FForm, "PlayButton")->click();
    EXPECT_FALSE(FForm.Playback()->Playing());
}

TEST_F(PlaybackTest, SpaceInAViewTogglesPlayback) {
    OpenSteps(3);
    // Qt delivers focus and shortcuts only in the active window, so the main window is made active
    // before the view takes the focus.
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
    EXPECT_EQ(Control<QLabel>(FForm, "TimeLabel")->text(), "No timesteps");
    TFieldOptions options = SmallField(3);
    options.TimestepDelta = 0.1f;
    Open(WriteSet("gyre", options));
    EXPECT_EQ(Control<QLabel>(FForm, "TimeLabel")->text(), "Timestep 0 of 3, t = 0");
    Control<QSlider>(FForm, "Timebar")->setValue(2);
    EXPECT_EQ(Control<QLabel>(FForm, "TimeLabel")->text(), "Timestep 2 of 3, t = 0.2");
}

// A window keeps the timestep it showed until its next frame is on the
// screen, and waits for that frame with the event loop running, in which the
// timer goes on firing. Playback then still holds no more than two timestep
// arrays at any time: the one shown and the one loading for the next step.
class TWaitingWindow {
public:
    static constexpr int kFrameWaitMs = 60;  // several ticks at the fastest rate
    static constexpr int kFastestRate = 60;
    static constexpr int kTimesteps = 6;

    TPlayback::TSource Source() {
        TPlayback::TSource source;
        source.Count = [] { return kTimesteps; };
        source.Position = [this] { return FPosition; };
        source.Next = [](int position) { return (position + 1) % kTimesteps; };
        source.Key = [](int position) { return std::to_string(position); };
        source.LoaderFor = [this](int) -> TPlayback::TLoader { return [this] { return Load(); }; };
        source.Show = [this](int position, const TDataSet& data) { Show(position, data); };
        return source;
    }
    // The most arrays alive at once, counted at every load.
    int MostArraysHeld() const { return FMostHeld; }
    int Shown() const { return FShownCount; }

private:
    TDataSet Load() {
        constexpr std::size_t kValues = 16;
        std::shared_ptr<const float[]> values(new float[kValues]());
        const std::lock_guard lock(FLock);
        std::erase_if(FLoaded, [](const std::weak_ptr<const float[]>& array) { return array.expired(); });
        FLoaded.push_back(values);
        FMostHeld = std::max(FMostHeld, static_cast<int>(FLoaded.size()));
        return TDataSet(std::move(values), kValues);
    }
    void Show(int position, const TDataSet& data) {
        FPosition = position;
        TDataSet earlier = std::exchange(FData, data);
        ++FShownCount;
        QTest::qWait(kFrameWaitMs);  // the new frame composes; the old one still shows
    }

    int FPosition = 0;
    TDataSet FData;
    int FShownCount = 0;
    std::mutex FLock;
    std::vector<std::weak_ptr<const float[]>> FLoaded;  // guarded by FLock
    int FMostHeld = 0;
};

TEST(PlaybackArrays, TicksDuringAFrameWaitHoldNoThirdArray) {
    TWaitingWindow window;
    TPlayback playback(window.Source(), TWaitingWindow::kFastestRate);
    playback.Play();
    for (int tick = 0; tick < 3; ++tick) playback.Tick();
    playback.Pause();
    EXPECT_EQ(window.Shown(), 3);  // each step shows one timestep, none in between
    EXPECT_LE(window.MostArraysHeld(), 2);
}

}  // namespace

