// The window's menu: items and check marks, the display modes, the switches,
// the colour commands with the legend, the number entry and its refusals.

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QLocale>
#include <QMenu>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include "streamlines/parameters.h"
#include "tests/ui/visform_fixture.h"
#include "ui/visform.h"

using namespace visform_test;

namespace {

// dSep and dt suited to MenuForm's 5 x 4 grid.
constexpr float kSuitedDSep = 0.13f;
// Dividing by 8 only changes the float's exponent, so 0.13f / 8 is exactly the value a form gets
// by the same division, and tests may compare it with EXPECT_EQ. It comes to about 0.01625.
constexpr float kSuitedDt = kSuitedDSep / 8.0f;

// Installs the grid before the data, so dt and dSep are already suited to the 5 x 4 extent when a
// test starts. The velocity is (1 + i, 1 + j) and field 1 is i - j, which runs from -4 at point
// (0, 4) to 5 at point (5, 0); colour tests rely on that maximum of 5.
std::unique_ptr<TQuorvelForm> MenuForm() {
    auto form = MakeForm();
    const TGridData grid = RectilinearGrid(6, 5, 0.0f, 1.0f, 0.0f, 1.0f);
    form->SetGrid(grid);
    form->UpdateDataSet(MakeData(grid, [](int32_t i, int32_t j) {
        return std::vector<float>{1.0f + i, 1.0f + j, 0.0f, static_cast<float>(i - j)};
    }));
    return form;
}

// Installs a text asker answering with the given texts in turn (nullopt:
// Cancel) and records what each dialog showed.
class TScriptedAsker {
public:
    // Makes C the default locale so that entries such as "2.5" are read with a decimal point. The
    // destructor does not put the old locale back, so a test that needs another one must set it
    // after constructing the asker.
    explicit TScriptedAsker(std::vector<std::optional<QString>> answers)
        : FAnswers(std::move(answers)) {
        QLocale::setDefault(QLocale::c());
        // The asker is static and so shared by all forms, and the lambda holds this. The object
        // therefore has to stay alive, at the same address, for as long as a handler may open a
        // dialog.
        TQuorvelForm::SetTextAsker([this](QWidget*, const QString& caption,
                                          const QString& prompt, const QString& text) {
            Captions << caption;
            Prompts << prompt;
            Texts << text;
            // A dialog beyond the script is answered as Cancel instead of reading past the end. It
            // has been recorded by then, so the size of Texts still counts every dialog that
            // opened.
            if (FNext >= FAnswers.size()) return std::optional<QString>();
            return FAnswers[FNext++];
        });
    }
    // Replaces the installed lambda, which would otherwise keep a pointer to this dead object for
    // the next test.
    ~TScriptedAsker() { TQuorvelForm::SetTextAsker(nullptr); }
    QStringList Captions, Prompts, Texts;

private:
    std::vector<std::optional<QString>> FAnswers;
    std::size_t FNext = 0;
};

// The counterpart for the colour dialog: it answers in turn, then cancels, and Offered keeps the
// colour each dialog was opened with. It has the same lifetime rule as TScriptedAsker but leaves
// the locale alone.
class TScriptedColors {
public:
    explicit TScriptedColors(std::vector<std::optional<QColor>> answers)
        : FAnswers(std::move(answers)) {
        TQuorvelForm::SetColorChooser([this](QWidget*, const QColor& last) {
            Offered.push_back(last);
            if (FNext >= FAnswers.size()) return std::optional<QColor>();
            return FAnswers[FNext++];
        });
    }
    ~TScriptedColors() { TQuorvelForm::SetColorChooser(nullptr); }
    std::vector<QColor> Offered;

private:
    std::vector<std::optional<QColor>> FAnswers;
    std::size_t FNext = 0;
};

// Reads the palette entry and not drawn pixels, so a legend square can be checked without showing
// the window.
QColor FillOf(const QFrame* square) { return square->palette().color(QPalette::Window); }

}  // namespace

TEST(VisFormMenu, ItemsCaptionsAndCheckMarksAtStart) {
    TQuorvelForm form;
    EXPECT_EQ(Part<QMenu>(form, "Visualisation1")->title(), "&Visualisation");
    EXPECT_EQ(Part<QMenu>(form, "Background1")->title(), "&Background");
    EXPECT_EQ(Part(form, "FitToWindow1")->text(), "Fit To &Page");
    const QList<QAction*> merged = form.MergedMenuActions();
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0], Part<QMenu>(form, "Visualisation1")->menuAction());
    EXPECT_EQ(merged[1], Part(form, "FitToWindow1"));

    QStringList captions;
    for (QAction* item : Part<QMenu>(form, "Visualisation1")->actions())
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(captions, QStringList({"&Data Grid", "&Arrow Plot", "&Euler Integration",
                                     "&Runge Kutta Integration", "&Pathlines", "&Streaklines",
                                     "Clear Particle Seeds", "-", "&Background",
                                     "&Arrow Area Size", "Variable Arrow Length", "Arrow Color",
                                     "-", "Set dt", "Set dSep", "Set dTest", "Streamline Color",
                                     "Colour Streamlines &By", "Antialiased Streamlines", "Set Line Width", "A&xes",
                                     "&Glyph Mapping", "Set Glyph Size", "Suit Parameters To Grid",
                                     "Fill Empty Regions", "Coherent Animation", "-", "Y Axis Up", "Force-Repaint",
                                     "2x2SS Antialiasing"}));
    captions.clear();
    for (QAction* item : Part<QMenu>(form, "Background1")->actions())
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(captions,
              QStringList({"&Enable", "&Field", "Hold Scale", "Set &Range...", "Colour &Map",
                           "Smooth Background", "-", "&Low Color", "&Medium Color", "&High Color"}));
    captions.clear();
    for (QAction* item : Part<QMenu>(form, "ColourMap1")->actions()) {
        captions << item->text();
        EXPECT_EQ(item->isChecked(), item == Part<QMenu>(form, "ColourMap1")->actions().front()) << item->text().toStdString();
    }
    EXPECT_EQ(captions, QStringList({"&Three Colours (Low, Medium, High)", "&Viridis", "&Cividis",
                                     "&Balance (Blue, White, Red)"}));
    captions.clear();
    for (QAction* item : Part<QMenu>(form, "LineColour1")->actions()) {
        captions << item->text();
        EXPECT_EQ(item->isChecked(), item == Part<QMenu>(form, "LineColour1")->actions().front()) << item->text().toStdString();
    }
    EXPECT_EQ(captions, QStringList({"&Streamline Color", "Speed |v|"}));  // no grid, no fields yet
    EXPECT_FALSE(Part(form, "AntialiasLines1")->isChecked());

    EXPECT_TRUE(Part(form, "DataGrid1")->isChecked());
    EXPECT_FALSE(Part(form, "ArrowPlot1")->isChecked());
    EXPECT_FALSE(Part(form, "EulerIntegration1")->isChecked());
    EXPECT_FALSE(Part(form, "RungeKuttaIntegration1")->isChecked());
    EXPECT_FALSE(Part(form, "Pathlines1")->isChecked());
    EXPECT_FALSE(Part(form, "Streaklines1")->isChecked());
    EXPECT_FALSE(Part(form, "Enable1")->isChecked());
    EXPECT_FALSE(Part(form, "SmoothBackground1")->isChecked());
    EXPECT_TRUE(Part(form, "VariableArrowLength1")->isChecked());
    EXPECT_FALSE(Part(form, "GlyphMapping1")->isChecked());
    EXPECT_FALSE(Part(form, "ForceRepaint1")->isChecked());
    EXPECT_FALSE(Part(form, "N2x2SSAntialiasing1")->isChecked());
    for (QAction* item : Part<QMenu>(form, "Visualisation1")->actions()) EXPECT_TRUE(item->shortcut().isEmpty());
}

TEST(VisFormMenu, ModesFormOneRadioGroupAndRedrawEvenWhenChosenAgain) {
    auto form = MenuForm();
    QAction* modes[] = {Part(*form, "DataGrid1"),   Part(*form, "ArrowPlot1"),  Part(*form, "EulerIntegration1"), Part(*form, "RungeKuttaIntegration1"),
                        Part(*form, "Pathlines1"), Part(*form, "Streaklines1")};
    const TDisplayMode expected[] = {TDisplayMode::DataGrid,   TDisplayMode::ArrowPlot, TDisplayMode::Euler,
                                     TDisplayMode::RungeKutta, TDisplayMode::Pathlines, TDisplayMode::Streaklines};
    constexpr int kModes = 6;
    for (int chosen = 0; chosen < kModes; ++chosen) {
        for (int again = 0; again < 2; ++again) {
            const qint64 frameKey = form->Frame().cacheKey();
            modes[chosen]->trigger();  // as a click in the menu does
            EXPECT_NE(form->Frame().cacheKey(), frameKey);
            for (int other = 0; other < kModes; ++other)
                EXPECT_EQ(modes[other]->isChecked(), other == chosen);
            EXPECT_EQ(form->Model().DisplayMode(), expected[chosen]);
        }
    }
    form->DataGrid1Click();
    EXPECT_TRUE(Part(*form, "DataGrid1")->isChecked());
    EXPECT_FALSE(Part(*form, "RungeKuttaIntegration1")->isChecked());
}

struct TToggleRow {
    const char* Name;
    const char* Item;  // the menu item's name
    void (TQuorvelForm::*Handler)();
    // Whether a flip replaces the frame image; the test demands equality, so an unwanted redraw
    // fails just as a missing one does.
    bool Redraws;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of its raw bytes.
inline void PrintTo(const TToggleRow& row, std::ostream* out) { *out << row.Name; }

class VisFormToggle : public ::testing::TestWithParam<TToggleRow> {};

TEST_P(VisFormToggle, FlipsOnceWhetherClickedOrCalled) {
    auto form = MenuForm();
    QAction* item = Part(*form, GetParam().Item);
    const bool start = item->isChecked();
    qint64 frameKey = form->Frame().cacheKey();
    (form.get()->*GetParam().Handler)();
    EXPECT_EQ(item->isChecked(), !start);
    EXPECT_EQ(form->Frame().cacheKey() != frameKey, GetParam().Redraws);
    frameKey = form->Frame().cacheKey();
    item->trigger();
    EXPECT_EQ(item->isChecked(), start);
    EXPECT_EQ(form->Frame().cacheKey() != frameKey, GetParam().Redraws);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, VisFormToggle,
    ::testing::Values(
        TToggleRow{"Enable", "Enable1", &TQuorvelForm::Enable1Click, true},
        TToggleRow{"VariableArrowLength", "VariableArrowLength1",
                   &TQuorvelForm::VariableArrowLength1Click, true},
        TToggleRow{"GlyphMapping", "GlyphMapping1",
                   &TQuorvelForm::GlyphMapping1Click, true},
        TToggleRow{"ForceRepaintDoesNotRedraw", "ForceRepaint1",
                   &TQuorvelForm::ForceRepaint1Click, false},
        TToggleRow{"CoherentAnimationFromTheNextFrame", "CoherentAnimation1",
                   &TQuorvelForm::CoherentAnimation1Click, false},
        TToggleRow{"Supersampling", "N2x2SSAntialiasing1",
                   &TQuorvelForm::N2x2SSAntialiasing1Click, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// The menu is not the state: whoever changes the model, the check marks follow it.
TEST(VisFormMenu, CheckMarksFollowTheModelWhoeverChangesIt) {
    auto form = MenuForm();
    TVisualisationModel& model = form->Model();
    model.SelectMode(TDisplayMode::Streaklines);
    EXPECT_TRUE(Part(*form, "Streaklines1")->isChecked());
    EXPECT_FALSE(Part(*form, "DataGrid1")->isChecked());
    model.SetToggle(TViewToggle::Axes, true);
    model.SetToggle(TViewToggle::HoldScale, true);
    EXPECT_TRUE(Part(*form, "Axes1")->isChecked());
    EXPECT_TRUE(Part(*form, "HoldScale1")->isChecked());
    model.SelectColourMap(TColourMap::Viridis);
    for (QAction* item : Part<QMenu>(*form, "ColourMap1")->actions())
        EXPECT_EQ(item->isChecked(), item->data().toInt() == static_cast<int>(TColourMap::Viridis))
            << item->text().toStdString();
    model.SelectBackgroundField(kSpeedField);
    for (QAction* item : Part<QMenu>(*form, "Field1")->actions())
        EXPECT_EQ(item->isChecked(), item->data().toInt() == kSpeedField) << item->text().toStdString();
}

TEST(VisFormMenu, EnableInDataGridModeChangesNothingVisible) {
    auto form = MenuForm();
    const QImage before = form->Frame();
    form->Enable1Click();
    // Compares pixels and not cache keys, because the switch does redraw in this mode; only the
    // picture has to stay the same.
    EXPECT_EQ(form->Frame(), before);
    form->ArrowPlot1Click();
    const QImage plain = form->Frame();
    // The first click left Enable checked, so the arrow plot held in plain was drawn with the
    // background on, and this click turns it off.
    form->Enable1Click();
    EXPECT_NE(form->Frame(), plain);
}

TEST(VisFormMenu, ForceRepaintStillComposesEveryRedraw) {
    auto form = MenuForm();
    form->ForceRepaint1Click();
    form->ArrowPlot1Click();
    // Composes the picture afresh as the reference: the stored frame must equal it even though the
    // window has not been shown yet.
    const QImage direct = form->ComposeFrame();
    EXPECT_EQ(form->Frame(), direct);
    form->show();  // now through the paint event
    // Paint events arrive only once the window is exposed, so the checks after this would mean
    // nothing if the wait failed; hence ASSERT.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const qint64 frameKey = form->Frame().cacheKey();
    form->FormKeyUp(Qt::Key_Left, Qt::NoModifier);
    EXPECT_NE(form->Frame().cacheKey(), frameKey);
    EXPECT_EQ(form->Frame(), form->ComposeFrame());
    form->hide();
}

TEST(VisFormMenu, SupersamplingTogglesTheFrameSize) {
    auto form = MenuForm();
    form->ArrowPlot1Click();
    const QImage single = form->Frame();
    form->N2x2SSAntialiasing1Click();
    EXPECT_EQ(form->Model().View().FSuperSample, MatScale(Vector2(2.0f, 2.0f)));
    EXPECT_EQ(form->ComposeRawFrame().size(), QSize(1228, 1036));
    EXPECT_EQ(form->Frame().size(), QSize(614, 518));
    EXPECT_NE(form->Frame(), single);  // smoothed edges
    form->N2x2SSAntialiasing1Click();
    EXPECT_EQ(form->Model().View().FSuperSample, MatIdentity());
    EXPECT_EQ(form->ComposeRawFrame().size(), QSize(614, 518));
    EXPECT_EQ(form->Frame(), single);
}

struct TAskRow {
    const char* Name;
    void (TQuorvelForm::*Handler)();
    float TFrameSettings::*Field;
    const char* Caption;
    const char* Prompt;
    const char* Shown;  // the text the dialog opens with
};

inline void PrintTo(const TAskRow& row, std::ostream* out) { *out << row.Name; }

class VisFormAsk : public ::testing::TestWithParam<TAskRow> {};

TEST_P(VisFormAsk, ShowsTheValueAndTakesANumber) {
    const TAskRow& row = GetParam();
    auto form = MenuForm();
    TScriptedAsker asker({QString("2.5"), std::nullopt});
    TMessageCapture messages;
    qint64 frameKey = form->Frame().cacheKey();
    (form.get()->*row.Handler)();
    // A dt of 2.5 beside the suited dSep and dTest 0.5 is accepted with a warning.
    const QStringList warnings =
        row.Field == &TFrameSettings::Dt
            ? QStringList{QString::fromStdString(*DtWarning(2.5f, kSuitedDSep, 0.5f))}
            : QStringList{};
    EXPECT_EQ(messages.Messages, warnings);
    ASSERT_EQ(asker.Texts.size(), 1);
    EXPECT_EQ(asker.Texts[0].toStdString(), row.Shown);
    EXPECT_EQ(asker.Captions[0].toStdString(), row.Caption);
    EXPECT_EQ(asker.Prompts[0].toStdString(), row.Prompt);
    EXPECT_EQ(form->Model().Settings().*row.Field, 2.5f);
    EXPECT_NE(form->Frame().cacheKey(), frameKey);
    // Cancel keeps the value and still refreshes.
    frameKey = form->Frame().cacheKey();
    (form.get()->*row.Handler)();
    EXPECT_EQ(asker.Texts[1], "2.5");
    EXPECT_EQ(form->Model().Settings().*row.Field, 2.5f);
    EXPECT_NE(form->Frame().cacheKey(), frameKey);
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, VisFormAsk,
    ::testing::Values(
        // The 5 x 4 grid's suited dSep is 4 / 30 in two digits, dt an eighth of it.
        TAskRow{"Dt", &TQuorvelForm::Setdt1Click, &TFrameSettings::Dt,
                "Please enter the desired value for dt", "size (grid: 5 × 4):",
                "0.0162499994039536"},
        TAskRow{"DSep", &TQuorvelForm::SetdSep1Click, &TFrameSettings::DSep,
                "Please enter the desired value for dSep", "size (grid: 5 × 4):",
                "0.129999995231628"},
        TAskRow{"DTest", &TQuorvelForm::SetdTest1Click, &TFrameSettings::DTest,
                "Please enter the desired value for dTest", "size:", "0.5"},
        TAskRow{"GlyphSize", &TQuorvelForm::SetGlyphSize1Click, &TFrameSettings::GlyphSize,
                "Please enter the desired Glyph Size", "size relativ to DT (grid: 5 × 4):",
                "0.300000011920929"},
        TAskRow{"ArrowAreaSize", &TQuorvelForm::ArrowAreaSize1Click,
                &TFrameSettings::ArrowAreaSize, "Please enter the desired arrow size", "size:",
                "20"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Before a grid arrives a window has the defaults, shown without a hint.
TEST(VisFormParameters, ANewWindowShowsTheDefaultParameters) {
    // SetGrid is not called, since it would replace dt 0.1 and dSep 0.8 by suited values. Three
    // cancelled dialogs are enough to read what is stored.
    auto form = MakeForm();
    TScriptedAsker asker({std::nullopt, std::nullopt, std::nullopt});
    form->Setdt1Click();
    form->SetdSep1Click();
    form->SetGlyphSize1Click();
    EXPECT_EQ(asker.Texts, QStringList({"0.100000001490116", "0.800000011920929",
                                         "0.300000011920929"}));
    EXPECT_EQ(asker.Prompts, QStringList({"size:", "size:", "size relativ to DT:"}));
}

TEST(VisFormParameters, SuitParametersToGridRestoresTheSuitedValues) {
    auto form = MenuForm();
    TScriptedAsker asker({QString("2"), QString("0.7"), QString("3"), QString("1")});
    form->SetdSep1Click();
    form->Setdt1Click();
    form->SetdTest1Click();
    form->SetGlyphSize1Click();
    ASSERT_EQ(form->Model().Settings().DSep, 2.0f);
    const qint64 frameKey = form->Frame().cacheKey();
    Part(*form, "SuitParameters1")->trigger();
    EXPECT_EQ(form->Model().Settings().DSep, 0.13f);
    EXPECT_EQ(form->Model().Settings().Dt, 0.13f / 8.0f);
    EXPECT_EQ(form->Model().Settings().DTest, 0.5f);
    EXPECT_EQ(form->Model().Settings().GlyphSize, 0.3f);
    EXPECT_NE(form->Frame().cacheKey(), frameKey);
}

TEST(VisFormParameters, AWideChannelKeepsItsStreamlinesEightPixelsApartInTheWindow) {
    // 8 x 1 fitted into 614 x 518: 76.75 pixels a unit, so the suited 0.033
    // (1 / 30) would draw lines 2.5 pixels apart; 0.11 keeps 8.4.
    auto form = MakeForm();
    form->SetGrid(RectilinearGrid(81, 11, 0.0f, 0.1f, 0.0f, 0.1f));
    EXPECT_EQ(form->Model().Settings().DSep, 0.11f);
    EXPECT_EQ(form->Model().Settings().Dt, 0.11f / 8.0f);
    // In a window as wide as the channel, about thirty streamlines across its height.
    auto wide = MakeForm(QSize(2400, 300));
    wide->SetGrid(RectilinearGrid(81, 11, 0.0f, 0.1f, 0.0f, 0.1f));
    EXPECT_EQ(wide->Model().Settings().DSep, 0.033f);
}

struct TRefusalRow {
    const char* Name;
    void (TQuorvelForm::*Handler)();
    float TFrameSettings::*Field;
    const char* Entry;
    const char* Message;  // empty: accepted
    float Stored;
};

inline void PrintTo(const TRefusalRow& row, std::ostream* out) { *out << row.Name; }

class VisFormRefusal : public ::testing::TestWithParam<TRefusalRow> {};

TEST_P(VisFormRefusal, KeepsTheOldValueWithAClearMessage) {
    const TRefusalRow& row = GetParam();
    auto form = MenuForm();
    TScriptedAsker asker({QString(row.Entry)});
    TMessageCapture messages;
    const qint64 frameKey = form->Frame().cacheKey();
    (form.get()->*row.Handler)();
    if (*row.Message == '\0')
        EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join("|").toStdString();
    else
        EXPECT_EQ(messages.Messages, QStringList(row.Message));
    EXPECT_EQ(form->Model().Settings().*row.Field, row.Stored);
    EXPECT_NE(form->Frame().cacheKey(), frameKey);  // refreshed in every case
}

INSTANTIATE_TEST_SUITE_P(
    Entries, VisFormRefusal,
    ::testing::Values(
        TRefusalRow{"NotANumber", &TQuorvelForm::ArrowAreaSize1Click,
                    &TFrameSettings::ArrowAreaSize, "abc", "You must specify integer values.",
                    20.0f},
        TRefusalRow{"BeyondFloat", &TQuorvelForm::Setdt1Click, &TFrameSettings::Dt, "1e39",
                    "You must specify integer values.", kSuitedDt},
        TRefusalRow{"Empty", &TQuorvelForm::SetdSep1Click, &TFrameSettings::DSep, "",
                    "You must specify integer values.", kSuitedDSep},
        TRefusalRow{"SpacesAround", &TQuorvelForm::SetdSep1Click, &TFrameSettings::DSep,
                    " 1.25 ", "", 1.25f},
        TRefusalRow{"AreaBelowOnePixel", &TQuorvelForm::ArrowAreaSize1Click,
                    &TFrameSettings::ArrowAreaSize, "0.4",
                    "The arrow area size must be at least 1 pixel.", 20.0f},
        TRefusalRow{"AreaOfOnePixel", &TQuorvelForm::ArrowAreaSize1Click,
                    &TFrameSettings::ArrowAreaSize, "0.6", "", 0.6f},
        TRefusalRow{"ZeroDt", &TQuorvelForm::Setdt1Click, &TFrameSettings::Dt, "0",
                    "dt must not be 0.", kSuitedDt},
        TRefusalRow{"NegativeDt", &TQuorvelForm::Setdt1Click, &TFrameSettings::Dt, "-0.05", "",
                    -0.05f},
        TRefusalRow{"ZeroDSep", &TQuorvelForm::SetdSep1Click, &TFrameSettings::DSep, "0",
                    "dSep must be greater than 0.", kSuitedDSep},
        TRefusalRow{"NegativeDTest", &TQuorvelForm::SetdTest1Click, &TFrameSettings::DTest,
                    "-1", "dTest must not be negative.", 0.5f},
        TRefusalRow{"ZeroDTest", &TQuorvelForm::SetdTest1Click, &TFrameSettings::DTest, "0", "",
                    0.0f},
        // Accepted, with a warning that names a dt that works.
        TRefusalRow{"StepFarBeyondTheTracingDistance", &TQuorvelForm::SetdSep1Click,
                    &TFrameSettings::DSep, "0.005",
                    "dt 0.01625 is much larger than dSep × dTest = 0.0025, the distance at which a "
                    "streamline stops beside another: streamlines step across one another and "
                    "the picture breaks up into very many short lines. A dt of 0.0025 or less in "
                    "size keeps the streamlines evenly spaced.",
                    0.005f},
        TRefusalRow{"GlyphSizeWithinTenSteps", &TQuorvelForm::SetGlyphSize1Click,
                    &TFrameSettings::GlyphSize, "-7", "", -7.0f},
        TRefusalRow{"GlyphsCoveringTheFrame", &TQuorvelForm::SetGlyphSize1Click,
                    &TFrameSettings::GlyphSize, "1e30", "The glyph size must lie between -10 and 10.",
                    0.3f}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(VisFormMenu, AskFloatUsesTheUsersDecimalSeparator) {
    auto form = MenuForm();
    TScriptedAsker asker({QString("2,25")});
    // Has to follow the asker's construction, which sets the C locale. Under German rules 0.5 is
    // shown as "0,5" and the entry "2,25" is read as 2.25.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const float value = form->AskFloat("caption", "prompt", 0.5f);
    // Put back before the checks, so that later tests do not inherit the decimal comma.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(asker.Texts, QStringList("0,5"));
    EXPECT_EQ(value, 2.25f);
}

struct TColorRow {
    const char* Name;
    void (TQuorvelForm::*Handler)();
    TColor TFrameSettings::*Field;
    const char* Square;  // the legend square's name; nullptr: none
};

inline void PrintTo(const TColorRow& row, std::ostream* out) { *out << row.Name; }

class VisFormColor : public ::testing::TestWithParam<TColorRow> {};

TEST_P(VisFormColor, CancelChangesNothingAndOkRecolours) {
    const TColorRow& row = GetParam();
    auto form = MenuForm();
    form->ArrowPlot1Click();
    form->Enable1Click();
    TScriptedColors colors({std::nullopt, QColor(10, 20, 30), QColor(40, 50, 60)});
    const TColor before = form->Model().Settings().*row.Field;
    const qint64 frameKey = form->Frame().cacheKey();
    std::vector<QColor> fills;
    for (QFrame* square : {Part<QFrame>(*form, "Shape1"), Part<QFrame>(*form, "Shape2"), Part<QFrame>(*form, "Shape3")}) fills.push_back(FillOf(square));

    (form.get()->*row.Handler)();  // cancelled
    EXPECT_EQ(form->Model().Settings().*row.Field, before);
    EXPECT_EQ(form->Frame().cacheKey(), frameKey);

    (form.get()->*row.Handler)();
    EXPECT_EQ(form->Model().Settings().*row.Field, 0x1E140Au);
    EXPECT_NE(form->Frame().cacheKey(), frameKey);
    int index = 0;
    for (QFrame* square : {Part<QFrame>(*form, "Shape1"), Part<QFrame>(*form, "Shape2"), Part<QFrame>(*form, "Shape3")}) {
        if (row.Square != nullptr && square == Part<QFrame>(*form, row.Square))
            EXPECT_EQ(FillOf(square), QColor(10, 20, 30));
        else
            EXPECT_EQ(FillOf(square), fills[static_cast<std::size_t>(index)]);
        ++index;
    }
    // The dialog opens with the colour last chosen in this window, black first.
    (form.get()->*row.Handler)();
    ASSERT_EQ(colors.Offered.size(), 3u);
    EXPECT_EQ(colors.Offered[0], QColor(Qt::black));
    EXPECT_EQ(colors.Offered[1], QColor(Qt::black));
    EXPECT_EQ(colors.Offered[2], QColor(10, 20, 30));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, VisFormColor,
    ::testing::Values(
        TColorRow{"Low", &TQuorvelForm::LowColor1Click, &TFrameSettings::LowColor,
                  "Shape3"},
        TColorRow{"Medium", &TQuorvelForm::MediumColor1Click, &TFrameSettings::MediumColor,
                  "Shape2"},
        TColorRow{"High", &TQuorvelForm::HighColor1Click, &TFrameSettings::HighColor,
                  "Shape1"},
        TColorRow{"Arrow", &TQuorvelForm::ArrowColor1Click, &TFrameSettings::ArrowColor, nullptr},
        TColorRow{"Streamline", &TQuorvelForm::StreamlineColor1Click,
                  &TFrameSettings::StreamlineColor, nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(VisFormMenu, LegendSquaresStartWithTheBackgroundColours) {
    TQuorvelForm form;
    EXPECT_EQ(FillOf(Part<QFrame>(form, "Shape1")), QColor(255, 0, 0));
    EXPECT_EQ(FillOf(Part<QFrame>(form, "Shape2")), QColor(255, 255, 0));
    EXPECT_EQ(FillOf(Part<QFrame>(form, "Shape3")), QColor(0, 255, 0));
    EXPECT_EQ(Part<QFrame>(form, "Shape1")->geometry(), QRect(8, 16, 17, 17));
    EXPECT_EQ(Part<QFrame>(form, "Shape3")->geometry(), QRect(8, 64, 17, 17));
}

TEST(VisFormMenu, ANewBackgroundColourShowsInTheFrame) {
    auto form = MenuForm();
    form->ArrowPlot1Click();
    form->Enable1Click();
    TScriptedColors colors({QColor(0, 0, 255)});
    form->HighColor1Click();
    // Cell (4, 0) takes 4 of the field's maximum 5: 0.8 of the way from
    // yellow to the new blue.
    const TMatrix3 toFrame = form->Model().GridToFrame();
    const TVector3 inside = MatTransform(toFrame, Vector3(4.1f, 0.1f, 1.0f));
    EXPECT_EQ(PixelAt(form->Frame(), static_cast<int>(inside.x), static_cast<int>(inside.y)),
              (TRgb{51, 51, 204}));
}

TEST(VisFormMenu, SettingsBelongToEachWindow) {
    auto first = MenuForm();
    auto second = MenuForm();
    TScriptedAsker asker({QString("0.05")});
    first->Setdt1Click();
    first->GlyphMapping1Click();
    EXPECT_EQ(first->Model().Settings().Dt, 0.05f);
    EXPECT_EQ(second->Model().Settings().Dt, kSuitedDt);
    EXPECT_FALSE(Part(*second, "GlyphMapping1")->isChecked());
}

TEST(VisFormMenu, FitToPageRestoresTheWholeGrid) {
    auto form = MenuForm();
    form->FormKeyPress('+');
    const TMatrix3 zoomed = form->Model().View().FView;
    Part(*form, "FitToWindow1")->trigger();
    EXPECT_NE(form->Model().View().FView, zoomed);
    // The whole grid shows, centred: the box's centre at the window's centre.
    const TGridBounds box = form->Model().View().Bounds();
    const TVector3 centre = MatTransform(form->Model().GridToFrame(),
                                         Vector3((box.MinX + box.MaxX) / 2, (box.MinY + box.MaxY) / 2, 1.0f));
    EXPECT_NEAR(centre.x, form->Model().View().FWidth / 2.0, 0.01);
    EXPECT_NEAR(centre.y, form->Model().View().FHeight / 2.0, 0.01);
}

// A dSep the visible region cannot hold is refused when it is entered, with
// the words the drawing would use, and the old value stays: on an
// axis-aligned grid, and on a sheared grid whose x falls with i, drawn
// through its cells, where the region is the box of the cells in view.
struct TTooSmallRow {
    const char* Name;
    // A function to call rather than a finished form: parameter values are made when the tests are
    // registered, and a widget may only be created once the QApplication exists.
    std::unique_ptr<TQuorvelForm> (*MakeWindow)();
};

inline void PrintTo(const TTooSmallRow& row, std::ostream* out) { *out << row.Name; }

// Builds x = j / 2 - i, y = j, with i running fastest: row 0 goes from x = 0 down to -5 and row 4
// from 2 down to -3. No data set is installed, because dSep is suited and checked from the grid
// alone.
std::unique_ptr<TQuorvelForm> ShearedGridForm() {
    auto form = MakeForm();
    std::vector<TVector3> points;
    for (int32_t j = 0; j < 5; ++j)
        for (int32_t i = 0; i < 6; ++i) points.push_back(Vector3(0.5f * j - i, static_cast<float>(j), 0.0f));
    form->SetGrid(PointGrid(6, 5, std::move(points)));
    return form;
}

class DSepTooSmall : public ::testing::TestWithParam<TTooSmallRow> {};

TEST_P(DSepTooSmall, IsRefusedOnEntry) {
    auto form = GetParam().MakeWindow();
    const float suited = form->Model().Settings().DSep;
    TScriptedAsker asker({QString("1e-7")});
    TMessageCapture messages;
    form->SetdSep1Click();
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages[0].startsWith("dSep 1e-07 is too small for the visible region"))
        << messages.Messages[0].toStdString();
    EXPECT_EQ(form->Model().Settings().DSep, suited);
}

INSTANTIATE_TEST_SUITE_P(Grids, DSepTooSmall,
                         ::testing::Values(TTooSmallRow{"AxisAligned", &MenuForm},
                                           TTooSmallRow{"Sheared", &ShearedGridForm}),
                         [](const auto& info) { return std::string(info.param.Name); });

namespace {

TEST(VisFormMenu, SetRangeFixesTheRangeRefusesNonsenseAndEmptyGivesItBack) {
    auto form = MenuForm();
    form->ArrowPlot1Click();
    form->Enable1Click();
    TMessageCapture messages;
    TScriptedAsker asker({QString("-1,2"), QString("2,-1"), QString(" "), std::nullopt});
    form->SetRange1Click();
    // The dialog first offers the field's own range: i - j over the 6 x 5 points.
    EXPECT_EQ(asker.Texts.front(), "-4,5");
    EXPECT_EQ(form->Model().FixedRange(), (TValueRange{-1, 2}));
    EXPECT_EQ(form->FrameRequest().Settings.FixedRange, (TValueRange{-1, 2}));
    form->SetRange1Click();  // refused: the fixed range stays
    EXPECT_EQ(messages.Messages,
              QStringList({"A range needs MIN,MAX, two numbers with MIN below MAX, not \"2,-1\""}));
    EXPECT_EQ(form->Model().FixedRange(), (TValueRange{-1, 2}));
    EXPECT_EQ(asker.Texts.back(), "-1,2");  // the dialog offers the range in force
    form->SetRange1Click();  // empty: the field's own range again
    EXPECT_EQ(form->Model().FixedRange(), std::nullopt);
    form->SetRange1Click();  // Cancel changes nothing
    EXPECT_EQ(form->Model().FixedRange(), std::nullopt);
}

TEST(VisFormMenu, StreamlinesTakeTheirColourFieldWidthAndAntialiasing) {
    auto form = MenuForm();
    Part<QMenu>(*form, "LineColour1")->actions().back()->trigger();  // Speed |v|
    EXPECT_EQ(form->Model().LineColourField(), kSpeedField);
    EXPECT_TRUE(Part<QMenu>(*form, "LineColour1")->actions().back()->isChecked());
    Part(*form, "AntialiasLines1")->trigger();
    TMessageCapture messages;
    TScriptedAsker asker({QString("2.5"), QString("0")});
    form->SetLineWidth1Click();
    form->SetLineWidth1Click();  // refused: 2.5 stays
    EXPECT_EQ(messages.Messages, QStringList({"The line width must lie between 0.1 and 20 pixels."}));
    const TFrameSettings settings = form->FrameRequest().Settings;
    EXPECT_EQ(settings.LineColourField, kSpeedField);
    EXPECT_TRUE(settings.AntialiasLines);
    EXPECT_EQ(settings.LineWidth, 2.5f);
    Part<QMenu>(*form, "LineColour1")->actions().front()->trigger();
    EXPECT_EQ(form->FrameRequest().Settings.LineColourField, kPlainLines);
}

}  // namespace
