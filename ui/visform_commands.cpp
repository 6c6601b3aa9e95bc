// The window's menu, its command handlers, the colour dialog and the number
// entry. Every setting lives in the window's model; the menu's check marks
// are set from it.

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QFrame>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPalette>

#include <algorithm>
#include <cmath>

#include "geometry/floatops.h"
#include "streamlines/parameters.h"
#include "ui/application.h"
#include "render/streamlinedisplay.h"
#include "view/gridmaps.h"
#include "ui/messages.h"
#include "ui/visform.h"
#include "view/suitedparameters.h"

namespace {

// Turns menu choices into changes of the window's state, each normally followed by a new drawing.
// CreateMenus builds the actions through AddMenuItem, whose connection runs a handler and reports
// its EQuorvelError. The handlers then change a check mark, a colour or a number and call Redraw,
// Repaint or FormResize, which build the next frame from that state. Colours and numbers come from
// dialogs that can be replaced for all windows, and a value must pass through its dialog before it
// reaches a field. The background field, the held range and the cached range depend on one
// another, so the order in which they are reset and updated matters.
constexpr const char* kNotANumberMessage = "You must specify integer values.";
constexpr int kAskFloatDigits = 15;

// One chooser serves all windows. It is a function-local static, so it is empty until
// SetColorChooser assigns through the returned reference, and ChooseColor takes an empty one to
// mean the platform dialog.
TQuorvelForm::TColorChooser& ColorChooser() {
    static TQuorvelForm::TColorChooser chooser;
    return chooser;
}

TQuorvelForm::TTextAsker& TextAsker() {
    static TQuorvelForm::TTextAsker asker;
    return asker;
}

std::optional<QColor> PlatformColorDialog(QWidget* parent, const QColor& last) {
    // The dialog reports Cancel as an invalid colour, which becomes nullopt here so that callers
    // have one way to recognise it.
    const QColor chosen = QColorDialog::getColor(last, parent);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

std::optional<QString> PlatformInputBox(QWidget* parent, const QString& caption,
                                        const QString& prompt, const QString& text) {
    // The returned text alone cannot tell Cancel from OK on an emptied field; this flag can.
    bool ok = false;
    const QString edited =
        QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, text, &ok);
    if (!ok) return std::nullopt;
    return edited;
}

enum class TItemKind { Command, Radio, Toggle };

}  // namespace

void TQuorvelForm::SetColorChooser(TColorChooser chooser) { ColorChooser() = std::move(chooser); }

void TQuorvelForm::SetTextAsker(TTextAsker asker) { TextAsker() = std::move(asker); }

QAction* TQuorvelForm::AddMenuItem(QMenu* menu, const QString& caption,
                                   void (TQuorvelForm::*handler)(), bool checkable) {
    QAction* item = menu != nullptr ? menu->addAction(caption) : new QAction(caption, this);
    item->setCheckable(checkable);
    connect(item, &QAction::triggered, this, [this, item, handler](bool nowChecked) {
        // Qt has already toggled a check item that is not a radio item; the
        // handler toggles it itself, as it does when called from code.
        if (item->isCheckable() && item->actionGroup() == nullptr) item->setChecked(!nowChecked);
        try {
            (this->*handler)();
        } catch (const EQuorvelError& error) {
            // Errors must not cross Qt's signal delivery: report them here.
            // A command stopped halfway may have changed the model already.
            UpdateMenus();
            ShowMessage(QString::fromStdString(error.what()));
        }
    });
    return item;
}

QAction* TQuorvelForm::AddToggleItem(QMenu* menu, const QString& caption, void (TQuorvelForm::*handler)(),
                                     TViewToggle toggle) {
    QAction* item = AddMenuItem(menu, caption, handler, true);
    FToggleItems.emplace_back(item, toggle);  // checked as the model says (UpdateMenus)
    return item;
}

void TQuorvelForm::CreateMenus() {
    Visualisation1 = new QMenu("&Visualisation", this);
    CreateModeItems();
    Visualisation1->addSeparator();
    CreateBackgroundMenu();
    CreateArrowItems();
    Visualisation1->addSeparator();
    CreateStreamlineItems();
    Visualisation1->addSeparator();
    YAxisUp1 = AddToggleItem(Visualisation1, "Y Axis Up", &TQuorvelForm::YAxisUp1Click, TViewToggle::YAxisUp);
    ForceRepaint1 = AddToggleItem(Visualisation1, "Force-Repaint", &TQuorvelForm::ForceRepaint1Click,
                                  TViewToggle::ForceRepaint);
    N2x2SSAntialiasing1 = AddToggleItem(Visualisation1, "2x2SS Antialiasing",
                                        &TQuorvelForm::N2x2SSAntialiasing1Click, TViewToggle::SuperSampling);
    FitToWindow1 = AddMenuItem(nullptr, "Fit To &Page", &TQuorvelForm::FitToWindow1Click);
    FVisualisationAction = Visualisation1->menuAction();
    NameParts();
}

void TQuorvelForm::CreateModeItems() {
    FModeGroup = new QActionGroup(this);
    FModeGroup->setExclusive(true);
    auto radio = [this](const QString& caption, void (TQuorvelForm::*handler)(), TDisplayMode mode) {
        QAction* item = AddMenuItem(Visualisation1, caption, handler, true);
        FModeGroup->addAction(item);
        FModeItems.emplace_back(item, mode);
        return item;
    };
    DataGrid1 = radio("&Data Grid", &TQuorvelForm::DataGrid1Click, TDisplayMode::DataGrid);
    ArrowPlot1 = radio("&Arrow Plot", &TQuorvelForm::ArrowPlot1Click, TDisplayMode::ArrowPlot);
    EulerIntegration1 = radio("&Euler Integration", &TQuorvelForm::EulerIntegration1Click, TDisplayMode::Euler);
    RungeKuttaIntegration1 =
        radio("&Runge Kutta Integration", &TQuorvelForm::RungeKuttaIntegration1Click, TDisplayMode::RungeKutta);
    Pathlines1 = radio("&Pathlines", &TQuorvelForm::Pathlines1Click, TDisplayMode::Pathlines);
    Streaklines1 = radio("&Streaklines", &TQuorvelForm::Streaklines1Click, TDisplayMode::Streaklines);
    ClearParticleSeeds1 =
        AddMenuItem(Visualisation1, "Clear Particle Seeds", &TQuorvelForm::ClearParticleSeeds1Click);
}

void TQuorvelForm::CreateBackgroundMenu() {
    Background1 = Visualisation1->addMenu("&Background");
    Enable1 = AddToggleItem(Background1, "&Enable", &TQuorvelForm::Enable1Click, TViewToggle::Background);
    Field1 = Background1->addMenu("&Field");
    FFieldGroup = new QActionGroup(this);
    FFieldGroup->setExclusive(true);
    HoldScale1 = AddToggleItem(Background1, "Hold Scale", &TQuorvelForm::HoldScale1Click, TViewToggle::HoldScale);
    SetRange1 = AddMenuItem(Background1, "Set &Range...", &TQuorvelForm::SetRange1Click);
    CreateColourMapMenu();
    SmoothBackground1 = AddToggleItem(Background1, "Smooth Background", &TQuorvelForm::SmoothBackground1Click,
                                      TViewToggle::SmoothBackground);
    Background1->addSeparator();
    LowColor1 = AddMenuItem(Background1, "&Low Color", &TQuorvelForm::LowColor1Click);
    MediumColor1 = AddMenuItem(Background1, "&Medium Color", &TQuorvelForm::MediumColor1Click);
    HighColor1 = AddMenuItem(Background1, "&High Color", &TQuorvelForm::HighColor1Click);
}

void TQuorvelForm::CreateArrowItems() {
    ArrowAreaSize1 = AddMenuItem(Visualisation1, "&Arrow Area Size", &TQuorvelForm::ArrowAreaSize1Click);
    VariableArrowLength1 = AddToggleItem(Visualisation1, "Variable Arrow Length",
                                         &TQuorvelForm::VariableArrowLength1Click, TViewToggle::VariableArrowLength);
    ArrowColor1 = AddMenuItem(Visualisation1, "Arrow Color", &TQuorvelForm::ArrowColor1Click);
}

void TQuorvelForm::CreateStreamlineItems() {
    Setdt1 = AddMenuItem(Visualisation1, "Set dt", &TQuorvelForm::Setdt1Click);
    SetdSep1 = AddMenuItem(Visualisation1, "Set dSep", &TQuorvelForm::SetdSep1Click);
    SetdTest1 = AddMenuItem(Visualisation1, "Set dTest", &TQuorvelForm::SetdTest1Click);
    StreamlineColor1 = AddMenuItem(Visualisation1, "Streamline Color", &TQuorvelForm::StreamlineColor1Click);
    LineColour1 = Visualisation1->addMenu("Colour Streamlines &By");
    FLineColourGroup = new QActionGroup(this);
    FLineColourGroup->setExclusive(true);
    AntialiasLines1 = AddToggleItem(Visualisation1, "Antialiased Streamlines", &TQuorvelForm::AntialiasLines1Click,
                                    TViewToggle::AntialiasLines);
    SetLineWidth1 = AddMenuItem(Visualisation1, "Set Line Width", &TQuorvelForm::SetLineWidth1Click);
    FillFieldMenu();
    Axes1 = AddToggleItem(Visualisation1, "A&xes", &TQuorvelForm::Axes1Click, TViewToggle::Axes);
    GlyphMapping1 =
        AddToggleItem(Visualisation1, "&Glyph Mapping", &TQuorvelForm::GlyphMapping1Click, TViewToggle::GlyphMapping);
    SetGlyphSize1 = AddMenuItem(Visualisation1, "Set Glyph Size", &TQuorvelForm::SetGlyphSize1Click);
    SuitParameters1 =
        AddMenuItem(Visualisation1, "Suit Parameters To Grid", &TQuorvelForm::SuitParameters1Click);
    FillEmptyRegions1 = AddToggleItem(Visualisation1, "Fill Empty Regions", &TQuorvelForm::FillEmptyRegions1Click,
                                      TViewToggle::FillEmptyRegions);
    CoherentAnimation1 = AddToggleItem(Visualisation1, "Coherent Animation", &TQuorvelForm::CoherentAnimation1Click,
                                       TViewToggle::CoherentAnimation);
}

void TQuorvelForm::NameParts() {
    // Named as their handlers are, so that a test finds the part it clicks or reads.
    const std::pair<QObject*, const char*> names[] = {
        {Visualisation1, "Visualisation1"}, {DataGrid1, "DataGrid1"}, {ArrowPlot1, "ArrowPlot1"},
        {EulerIntegration1, "EulerIntegration1"}, {RungeKuttaIntegration1, "RungeKuttaIntegration1"},
        {Pathlines1, "Pathlines1"}, {Streaklines1, "Streaklines1"}, {ClearParticleSeeds1, "ClearParticleSeeds1"},
        {CoherentAnimation1, "CoherentAnimation1"}, {Background1, "Background1"}, {Enable1, "Enable1"},
        {LowColor1, "LowColor1"}, {MediumColor1, "MediumColor1"}, {HighColor1, "HighColor1"},
        {ArrowAreaSize1, "ArrowAreaSize1"}, {VariableArrowLength1, "VariableArrowLength1"},
        {ArrowColor1, "ArrowColor1"}, {Setdt1, "Setdt1"}, {SetdSep1, "SetdSep1"}, {SetdTest1, "SetdTest1"},
        {StreamlineColor1, "StreamlineColor1"}, {GlyphMapping1, "GlyphMapping1"},
        {SetGlyphSize1, "SetGlyphSize1"}, {SuitParameters1, "SuitParameters1"},
        {FillEmptyRegions1, "FillEmptyRegions1"}, {YAxisUp1, "YAxisUp1"}, {Field1, "Field1"},
        {HoldScale1, "HoldScale1"}, {SetRange1, "SetRange1"}, {LineColour1, "LineColour1"},
        {AntialiasLines1, "AntialiasLines1"}, {SetLineWidth1, "SetLineWidth1"}, {Axes1, "Axes1"},
        {ColourMap1, "ColourMap1"}, {SmoothBackground1, "SmoothBackground1"}, {ForceRepaint1, "ForceRepaint1"},
        {N2x2SSAntialiasing1, "N2x2SSAntialiasing1"}, {FitToWindow1, "FitToWindow1"},
        {Label1, "Label1"}, {GroupBox1, "GroupBox1"}, {Shape1, "Shape1"}, {Shape2, "Shape2"},
        {Shape3, "Shape3"}, {Label2, "Label2"}, {Label3, "Label3"}, {Label4, "Label4"}};
    for (const auto& [part, name] : names) part->setObjectName(QString::fromLatin1(name));
}

void TQuorvelForm::UpdateMenus() {
    for (const auto& [item, mode] : FModeItems) item->setChecked(FModel.DisplayMode() == mode);
    for (const auto& [item, toggle] : FToggleItems) item->setChecked(FModel.Toggle(toggle));
    const auto check = [](QActionGroup* group, int chosen) {
        for (QAction* item : group->actions()) item->setChecked(item->data().toInt() == chosen);
    };
    check(FFieldGroup, FModel.BackgroundField());
    check(FLineColourGroup, FModel.LineColourField());
    check(FColourMapGroup, static_cast<int>(FModel.ColourMap()));
}

QList<QAction*> TQuorvelForm::MergedMenuActions() const {
    return {FVisualisationAction, FitToWindow1};
}

// Display modes.

void TQuorvelForm::SelectMode(TDisplayMode mode) {
    Sized().SelectMode(mode);
    Redraw();
}

void TQuorvelForm::DataGrid1Click() { SelectMode(TDisplayMode::DataGrid); }
void TQuorvelForm::ArrowPlot1Click() { SelectMode(TDisplayMode::ArrowPlot); }
void TQuorvelForm::EulerIntegration1Click() { SelectMode(TDisplayMode::Euler); }
void TQuorvelForm::RungeKuttaIntegration1Click() { SelectMode(TDisplayMode::RungeKutta); }
void TQuorvelForm::Pathlines1Click() { SelectMode(TDisplayMode::Pathlines); }
void TQuorvelForm::Streaklines1Click() { SelectMode(TDisplayMode::Streaklines); }

void TQuorvelForm::Flip(TViewToggle toggle) { Sized().SetToggle(toggle, !FModel.Toggle(toggle)); }

void TQuorvelForm::CoherentAnimation1Click() {
    // Takes effect with the next frame: the one shown stays.
    Flip(TViewToggle::CoherentAnimation);
}

void TQuorvelForm::ClearParticleSeeds1Click() {
    Sized().ClearParticleSeeds();
    Redraw();
}

// Switches.

void TQuorvelForm::Enable1Click() {
    Flip(TViewToggle::Background);
    Redraw();
}

void TQuorvelForm::VariableArrowLength1Click() {
    Flip(TViewToggle::VariableArrowLength);
    Repaint();
}

void TQuorvelForm::GlyphMapping1Click() {
    Flip(TViewToggle::GlyphMapping);
    Repaint();
}

void TQuorvelForm::Axes1Click() {
    Flip(TViewToggle::Axes);
    if (FModel.GridSet()) Redraw();
}

void TQuorvelForm::AntialiasLines1Click() {
    Flip(TViewToggle::AntialiasLines);
    Repaint();
}

void TQuorvelForm::SetLineWidth1Click() {
    const float width =
        AskFloat("Please enter the width of the streamlines", "pixels:", FModel.Settings().LineWidth);
    ReportParameter({Sized().SetLineWidth(width), std::nullopt});
    Repaint();
}

void TQuorvelForm::SelectLineColour(int32_t field) {
    Sized().SelectLineColour(field);
    if (FModel.GridSet()) Repaint();
}

void TQuorvelForm::ForceRepaint1Click() {
    // Changes only how later redraws reach the screen.
    Flip(TViewToggle::ForceRepaint);
}

void TQuorvelForm::N2x2SSAntialiasing1Click() {
    Flip(TViewToggle::SuperSampling);  // lays the view out again
    if (FModel.GridSet()) Redraw();
}

// Colours.

void TQuorvelForm::ChooseColor(TColourSlot slot, bool inLegend) {
    const TColorChooser& chooser = ColorChooser() ? ColorChooser() : PlatformColorDialog;
    const std::optional<QColor> chosen = chooser(this, FLastColor);
    if (!chosen || !chosen->isValid()) return;
    FLastColor = *chosen;
    Sized().SetColour(slot, QColorToColor(*chosen));
    if (inLegend) PaintLegend();
    Repaint();
}

void TQuorvelForm::LowColor1Click() { ChooseColor(TColourSlot::Low, true); }
void TQuorvelForm::MediumColor1Click() { ChooseColor(TColourSlot::Medium, true); }
void TQuorvelForm::HighColor1Click() { ChooseColor(TColourSlot::High, true); }
void TQuorvelForm::ArrowColor1Click() { ChooseColor(TColourSlot::Arrow, false); }
void TQuorvelForm::StreamlineColor1Click() { ChooseColor(TColourSlot::Streamline, false); }

// Numbers.

std::optional<QString> TQuorvelForm::AskText(const QString& Caption, const QString& Prompt,
                                             const QString& Text) {
    const TTextAsker& asker = TextAsker() ? TextAsker() : PlatformInputBox;
    return asker(this, Caption, Prompt, Text);
}

float TQuorvelForm::AskFloat(const QString& Caption, const QString& Prompt, float Value) {
    const QLocale locale;
    QString text = QString::number(static_cast<double>(Value), 'g', kAskFloatDigits);
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    const std::optional<QString> edited = AskText(Caption, Prompt, text);
    if (!edited) return Value;
    bool converted = false;
    const double number = locale.toDouble(edited->trimmed(), &converted);
    // A number that rounds to infinity as a float is beyond its range.
    if (!converted || !std::isfinite(number) || std::isinf(static_cast<float>(number))) {
        ShowMessage(kNotANumberMessage);
        return Value;
    }
    return static_cast<float>(number);
}

void TQuorvelForm::ReportParameter(const TParameterOutcome& outcome) {
    if (outcome.Refused) ShowMessage(QString::fromStdString(*outcome.Refused));
    if (outcome.Warning) ShowMessage(QString::fromStdString(*outcome.Warning));
}

void TQuorvelForm::ArrowAreaSize1Click() {
    const float size =
        AskFloat("Please enter the desired arrow size", "size:", FModel.Settings().ArrowAreaSize);
    ReportParameter({Sized().SetArrowAreaSize(size), std::nullopt});
    Redraw();
}

void TQuorvelForm::Setdt1Click() {
    const float dt =
        AskFloat("Please enter the desired value for dt", PromptWithExtent("size"), FModel.Settings().Dt);
    ReportParameter(Sized().SetDt(dt));
    Repaint();
}

void TQuorvelForm::SetdSep1Click() {
    const float dSep =
        AskFloat("Please enter the desired value for dSep", PromptWithExtent("size"), FModel.Settings().DSep);
    ReportParameter(Sized().SetDSep(dSep));
    Repaint();
}

void TQuorvelForm::SetdTest1Click() {
    const float dTest = AskFloat("Please enter the desired value for dTest", "size:", FModel.Settings().DTest);
    ReportParameter(Sized().SetDTest(dTest));
    Repaint();
}

void TQuorvelForm::SetGlyphSize1Click() {
    const float size = AskFloat("Please enter the desired Glyph Size", PromptWithExtent("size relativ to DT"),
                                FModel.Settings().GlyphSize);
    ReportParameter(Sized().SetGlyphSize(size));
    Repaint();
}

QString TQuorvelForm::PromptWithExtent(const QString& prompt) const {
    if (!FModel.GridSet()) return prompt + QLatin1Char(':');
    return prompt + QStringLiteral(" (grid: %1):")
                        .arg(QString::fromStdString(GridExtentText(FModel.View().Bounds())));
}

void TQuorvelForm::SuitParameters1Click() {
    Sized().SuitParameters();
    Repaint();
}

// Choices a new window takes.

namespace {

TNewWindowChoices& ChoicesForNewWindows() {
    // Shared by all windows. The toggles below write into it after changing their own mark;
    // windows already open keep their settings.
    static TNewWindowChoices choices;
    return choices;
}

}  // namespace

TNewWindowChoices NewWindowChoices() { return ChoicesForNewWindows(); }

void SetNewWindowChoices(const TNewWindowChoices& choices) { ChoicesForNewWindows() = choices; }

void TQuorvelForm::FillEmptyRegions1Click() {
    Flip(TViewToggle::FillEmptyRegions);
    ChoicesForNewWindows().FillEmptyRegions = FModel.Toggle(TViewToggle::FillEmptyRegions);
    Redraw();
}

void TQuorvelForm::SmoothBackground1Click() {
    Flip(TViewToggle::SmoothBackground);
    ChoicesForNewWindows().SmoothBackground = FModel.Toggle(TViewToggle::SmoothBackground);
    if (FModel.GridSet()) Redraw();
}

void TQuorvelForm::YAxisUp1Click() {
    Flip(TViewToggle::YAxisUp);  // the mirrored picture starts whole, as after Fit To Page
    ChoicesForNewWindows().YAxisUp = FModel.Toggle(TViewToggle::YAxisUp);
    if (FModel.GridSet()) Redraw();
}

// The background field.

void TQuorvelForm::FillFieldMenu() {
    FillFieldChoices(Field1, FFieldGroup, false, FModel.BackgroundField(),
                     [this](int32_t field) { SelectBackgroundField(field); });
    // Streamlines in their own colour, or coloured like a background.
    FillFieldChoices(LineColour1, FLineColourGroup, true, FModel.LineColourField(),
                     [this](int32_t field) { SelectLineColour(field); });
}

void TQuorvelForm::FillFieldChoices(QMenu* menu, QActionGroup* group, bool withPlain, int32_t chosen,
                                    const std::function<void(int32_t)>& select) {
    for (QAction* item : group->actions()) {
        group->removeAction(item);
        delete item;
    }
    menu->clear();
    auto add = [&](int32_t field, const QString& caption) {
        QAction* item = menu->addAction(caption);
        item->setCheckable(true);
        item->setChecked(field == chosen);
        item->setData(field);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, field, select] { ReportFailures([&] { select(field); }); });
    };
    if (withPlain) add(kPlainLines, QStringLiteral("&Streamline Color"));
    const auto caption = [this](int32_t field) {
        const std::string title = BackgroundTitle(field, FModel.Labels());
        return QString::fromStdString(title.empty() ? BackgroundFieldName(field) : title);
    };
    for (int32_t field = kFirstField; field <= FModel.Grid().AdditionalFields; ++field) add(field, caption(field));
    add(kSpeedField, caption(kSpeedField));
}

void TQuorvelForm::SelectBackgroundField(int32_t field) {
    Sized().SelectBackgroundField(field);  // a held range belongs to the field it was seen in
    NameLegend();
    Redraw();
}

void TQuorvelForm::HoldScale1Click() {
    Flip(TViewToggle::HoldScale);  // holding starts from the timestep shown
    Redraw();
}

void TQuorvelForm::CreateColourMapMenu() {
    ColourMap1 = Background1->addMenu("Colour &Map");
    FColourMapGroup = new QActionGroup(this);
    FColourMapGroup->setExclusive(true);
    for (const TColourMapName& entry : kColourMapNames) {
        QAction* item = ColourMap1->addAction(QString::fromUtf8(entry.Caption));
        item->setCheckable(true);
        item->setChecked(entry.Map == FModel.ColourMap());
        item->setData(static_cast<int>(entry.Map));
        FColourMapGroup->addAction(item);
        const TColourMap map = entry.Map;
        connect(item, &QAction::triggered, this, [this, map] { ReportFailures([&] { SelectColourMap(map); }); });
    }
}

void TQuorvelForm::SelectColourMap(TColourMap map) {
    Sized().SelectColourMap(map);
    NameLegend();
    if (FModel.GridSet()) Redraw();
}

void TQuorvelForm::SetLabels(TFieldLabels labels) {
    FModel.SetLabels(std::move(labels));
    FillFieldMenu();  // the menus and the legend name the fields as the data set does
    NameLegend();
}

void TQuorvelForm::SetFixedRange(std::optional<TValueRange> range) {
    Sized().SetFixedRange(range);
    if (FModel.GridSet()) Redraw();
}

void TQuorvelForm::SetRange1Click() {
    // The range in force, as the field's values span it (not widened for the map).
    const TValueRange shown = FModel.RangeInForce();
    constexpr int kRangeDigits = 6;
    const QString text = QString::number(static_cast<double>(shown.Min), 'g', kRangeDigits) + QLatin1Char(',') +
                         QString::number(static_cast<double>(shown.Max), 'g', kRangeDigits);
    const std::optional<QString> edited =
        AskText("Please enter the range of the background colours",
                "MIN,MAX (empty: the range of the field):", text);
    if (!edited) return;
    if (edited->trimmed().isEmpty()) {
        SetFixedRange(std::nullopt);
        return;
    }
    try {
        SetFixedRange(RangeFromText(edited->toStdString()));
    } catch (const EQuorvelError& refused) {
        ShowMessage(QString::fromStdString(refused.what()));
    }
}
