// The window's menu, its command handlers, the colour dialog and the number
// entry. Every setting is a field or a check mark of this window only.

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QFrame>
#include <QInputDialog>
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

constexpr const char* kNotANumberMessage = "You must specify integer values.";
constexpr int kAskFloatDigits = 15;

TQuorvelForm::TColorChooser& ColorChooser() {
    static TQuorvelForm::TColorChooser chooser;
    return chooser;
}

TQuorvelForm::TTextAsker& TextAsker() {
    static TQuorvelForm::TTextAsker asker;
    return asker;
}

std::optional<QColor> PlatformColorDialog(QWidget* parent, const QColor& last) {
    const QColor chosen = QColorDialog::getColor(last, parent);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

std::optional<QString> PlatformInputBox(QWidget* parent, const QString& caption,
                                        const QString& prompt, const QString& text) {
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
                                   void (TQuorvelForm::*handler)(), bool checkable,
                                   bool checked) {
    QAction* item = menu != nullptr ? menu->addAction(caption) : new QAction(caption, this);
    item->setCheckable(checkable);
    item->setChecked(checked);
    connect(item, &QAction::triggered, this, [this, item, handler](bool nowChecked) {
        // Qt has already toggled a check item that is not a radio item; the
        // handler toggles it itself, as it does when called from code.
        if (item->isCheckable() && item->actionGroup() == nullptr) item->setChecked(!nowChecked);
        try {
            (this->*handler)();
        } catch (const EQuorvelError& error) {
            // Errors must not cross Qt's signal delivery: report them here.
            ShowMessage(QString::fromStdString(error.what()));
        }
    });
    return item;
}

void TQuorvelForm::CreateMenus() {
    Visualisation1 = new QMenu("&Visualisation", this);
    FModeGroup = new QActionGroup(this);
    FModeGroup->setExclusive(true);
    auto radio = [this](const QString& caption, void (TQuorvelForm::*handler)(), bool checked) {
        QAction* item = AddMenuItem(Visualisation1, caption, handler, true, checked);
        FModeGroup->addAction(item);
        return item;
    };
    DataGrid1 = radio("&Data Grid", &TQuorvelForm::DataGrid1Click, true);
    ArrowPlot1 = radio("&Arrow Plot", &TQuorvelForm::ArrowPlot1Click, false);
    EulerIntegration1 = radio("&Euler Integration", &TQuorvelForm::EulerIntegration1Click, false);
    RungeKuttaIntegration1 =
        radio("&Runge Kutta Integration", &TQuorvelForm::RungeKuttaIntegration1Click, false);
    Pathlines1 = radio("&Pathlines", &TQuorvelForm::Pathlines1Click, false);
    Streaklines1 = radio("&Streaklines", &TQuorvelForm::Streaklines1Click, false);
    ClearParticleSeeds1 =
        AddMenuItem(Visualisation1, "Clear Particle Seeds", &TQuorvelForm::ClearParticleSeeds1Click);
    Visualisation1->addSeparator();

    Background1 = Visualisation1->addMenu("&Background");
    Enable1 = AddMenuItem(Background1, "&Enable", &TQuorvelForm::Enable1Click, true, false);
    Field1 = Background1->addMenu("&Field");
    FFieldGroup = new QActionGroup(this);
    FFieldGroup->setExclusive(true);
    HoldScale1 =
        AddMenuItem(Background1, "Hold Scale", &TQuorvelForm::HoldScale1Click, true, false);
    SetRange1 = AddMenuItem(Background1, "Set &Range...", &TQuorvelForm::SetRange1Click);
    CreateColourMapMenu();
    SmoothBackground1 = AddMenuItem(Background1, "Smooth Background", &TQuorvelForm::SmoothBackground1Click,
                                    true, NewWindowChoices().SmoothBackground);
    Background1->addSeparator();
    LowColor1 = AddMenuItem(Background1, "&Low Color", &TQuorvelForm::LowColor1Click);
    MediumColor1 = AddMenuItem(Background1, "&Medium Color", &TQuorvelForm::MediumColor1Click);
    HighColor1 = AddMenuItem(Background1, "&High Color", &TQuorvelForm::HighColor1Click);

    ArrowAreaSize1 =
        AddMenuItem(Visualisation1, "&Arrow Area Size", &TQuorvelForm::ArrowAreaSize1Click);
    VariableArrowLength1 = AddMenuItem(Visualisation1, "Variable Arrow Length",
                                       &TQuorvelForm::VariableArrowLength1Click, true, true);
    ArrowColor1 = AddMenuItem(Visualisation1, "Arrow Color", &TQuorvelForm::ArrowColor1Click);
    Visualisation1->addSeparator();
    Setdt1 = AddMenuItem(Visualisation1, "Set dt", &TQuorvelForm::Setdt1Click);
    SetdSep1 = AddMenuItem(Visualisation1, "Set dSep", &TQuorvelForm::SetdSep1Click);
    SetdTest1 = AddMenuItem(Visualisation1, "Set dTest", &TQuorvelForm::SetdTest1Click);
    StreamlineColor1 =
        AddMenuItem(Visualisation1, "Streamline Color", &TQuorvelForm::StreamlineColor1Click);
    LineColour1 = Visualisation1->addMenu("Colour Streamlines &By");
    FLineColourGroup = new QActionGroup(this);
    FLineColourGroup->setExclusive(true);
    AntialiasLines1 = AddMenuItem(Visualisation1, "Antialiased Streamlines", &TQuorvelForm::AntialiasLines1Click,
                                  true, false);
    SetLineWidth1 = AddMenuItem(Visualisation1, "Set Line Width", &TQuorvelForm::SetLineWidth1Click);
    FillFieldMenu();
    Axes1 = AddMenuItem(Visualisation1, "A&xes", &TQuorvelForm::Axes1Click, true, false);
    GlyphMapping1 = AddMenuItem(Visualisation1, "&Glyph Mapping",
                                &TQuorvelForm::GlyphMapping1Click, true, false);
    SetGlyphSize1 =
        AddMenuItem(Visualisation1, "Set Glyph Size", &TQuorvelForm::SetGlyphSize1Click);
    SuitParameters1 = AddMenuItem(Visualisation1, "Suit Parameters To Grid",
                                  &TQuorvelForm::SuitParameters1Click);
    const TNewWindowChoices choices = NewWindowChoices();
    FillEmptyRegions1 = AddMenuItem(Visualisation1, "Fill Empty Regions",
                                    &TQuorvelForm::FillEmptyRegions1Click, true,
                                    choices.FillEmptyRegions);
    CoherentAnimation1 = AddMenuItem(Visualisation1, "Coherent Animation",
                                     &TQuorvelForm::CoherentAnimation1Click, true, false);
    Visualisation1->addSeparator();
    YAxisUp1 = AddMenuItem(Visualisation1, "Y Axis Up", &TQuorvelForm::YAxisUp1Click, true,
                           choices.YAxisUp);
    ForceRepaint1 = AddMenuItem(Visualisation1, "Force-Repaint", &TQuorvelForm::ForceRepaint1Click,
                                true, false);
    N2x2SSAntialiasing1 = AddMenuItem(Visualisation1, "2x2SS Antialiasing",
                                      &TQuorvelForm::N2x2SSAntialiasing1Click, true, false);

    FitToWindow1 = AddMenuItem(nullptr, "Fit To &Page", &TQuorvelForm::FitToWindow1Click);
    FVisualisationAction = Visualisation1->menuAction();
}

QList<QAction*> TQuorvelForm::MergedMenuActions() const {
    return {FVisualisationAction, FitToWindow1};
}

// Display modes.

void TQuorvelForm::SelectMode(QAction* item) {
    item->setChecked(true);  // the group unchecks the other three
    Redraw();
}

void TQuorvelForm::DataGrid1Click() { SelectMode(DataGrid1); }
void TQuorvelForm::ArrowPlot1Click() { SelectMode(ArrowPlot1); }
void TQuorvelForm::EulerIntegration1Click() { SelectMode(EulerIntegration1); }
void TQuorvelForm::RungeKuttaIntegration1Click() { SelectMode(RungeKuttaIntegration1); }
void TQuorvelForm::Pathlines1Click() { SelectMode(Pathlines1); }
void TQuorvelForm::Streaklines1Click() { SelectMode(Streaklines1); }

void TQuorvelForm::CoherentAnimation1Click() {
    // Takes effect with the next frame: the one shown stays.
    CoherentAnimation1->setChecked(!CoherentAnimation1->isChecked());
}

void TQuorvelForm::ClearParticleSeeds1Click() {
    FParticleSeeds.clear();
    Redraw();
}

// Switches.

void TQuorvelForm::Enable1Click() {
    Enable1->setChecked(!Enable1->isChecked());
    Redraw();
}

void TQuorvelForm::VariableArrowLength1Click() {
    VariableArrowLength1->setChecked(!VariableArrowLength1->isChecked());
    Repaint();
}

void TQuorvelForm::GlyphMapping1Click() {
    GlyphMapping1->setChecked(!GlyphMapping1->isChecked());
    Repaint();
}

void TQuorvelForm::Axes1Click() {
    Axes1->setChecked(!Axes1->isChecked());
    if (FGridSet) Redraw();
}

void TQuorvelForm::AntialiasLines1Click() {
    AntialiasLines1->setChecked(!AntialiasLines1->isChecked());
    Repaint();
}

void TQuorvelForm::SetLineWidth1Click() {
    const float width = AskFloat("Please enter the width of the streamlines", "pixels:", FLineWidth);
    StoreChecked(FLineWidth, width, CheckLineWidth(width));
    Repaint();
}

void TQuorvelForm::SelectLineColour(int32_t field) {
    FLineColourField = field;
    for (QAction* item : FLineColourGroup->actions()) item->setChecked(item->data().toInt() == field);
    if (FGridSet) Repaint();
}

void TQuorvelForm::ForceRepaint1Click() {
    // Changes only how later redraws reach the screen.
    ForceRepaint1->setChecked(!ForceRepaint1->isChecked());
}

void TQuorvelForm::N2x2SSAntialiasing1Click() {
    N2x2SSAntialiasing1->setChecked(!N2x2SSAntialiasing1->isChecked());
    FormResize();
}

// Colours.

void TQuorvelForm::ChooseColor(TColor& field, bool inLegend) {
    const TColorChooser& chooser = ColorChooser() ? ColorChooser() : PlatformColorDialog;
    const std::optional<QColor> chosen = chooser(this, FLastColor);
    if (!chosen || !chosen->isValid()) return;
    FLastColor = *chosen;
    field = QColorToColor(*chosen);
    if (inLegend) PaintLegend();
    Repaint();
}

void TQuorvelForm::LowColor1Click() { ChooseColor(FLowColor, true); }
void TQuorvelForm::MediumColor1Click() { ChooseColor(FMediumColor, true); }
void TQuorvelForm::HighColor1Click() { ChooseColor(FHighColor, true); }
void TQuorvelForm::ArrowColor1Click() { ChooseColor(FArrowColor, false); }
void TQuorvelForm::StreamlineColor1Click() { ChooseColor(FStreamlineColor, false); }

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

// Stores value in field unless refused says why not; an accepted
// streamline parameter that makes the step far too long is warned about.
bool TQuorvelForm::StoreChecked(float& field, float value, const std::optional<std::string>& refused) {
    if (refused) {
        ShowMessage(QString::fromStdString(*refused));
        return false;
    }
    const bool changed = field != value;
    field = value;
    return changed;
}

void TQuorvelForm::AcceptParameter(float& field, float value,
                                   const std::optional<std::string>& refused) {
    if (!StoreChecked(field, value, refused)) return;
    if (const auto warning = DtWarning(FDt, FDSep, FDTest))
        ShowMessage(QString::fromStdString(*warning));
}

std::optional<std::string> TQuorvelForm::CheckDSepForView(float dSep) const {
    if (const auto refused = CheckDSep(dSep)) return refused;
    if (!FGridSet) return std::nullopt;
    // The region the next drawing's separation grid covers: the corners of
    // the visible index rectangle.
    const int factor = SuperSampleFactor();
    if (FGridSurvey && !FGridSurvey->AxisAligned) {
        // Through cells: the box of the grid points of the cells in view.
        TCellRaster raster;
        RasteriseCells(FGridSurvey->Cells(), GridToFrame(), OuterSize().width() * factor,
                       OuterSize().height() * factor, false, raster);
        TPoint indexMin, indexMax;
        VisibleCellRange(raster, indexMin, indexMax);
        TVector2 low{INFINITY, INFINITY}, high{-INFINITY, -INFINITY};
        for (int32_t j = indexMin.y; j <= indexMax.y; ++j)
            for (int32_t i = indexMin.x; i <= indexMax.x; ++i) {
                const TVector3 p = GridPoint(FGrid, i, j);
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
                low = {std::min(low.x, p.x), std::min(low.y, p.y)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y)};
            }
        return CheckDSepForRegion(dSep, low, high);
    }
    std::vector<int32_t> columns(static_cast<std::size_t>(OuterSize().width() * factor));
    std::vector<int32_t> rows(static_cast<std::size_t>(OuterSize().height() * factor));
    ::MapScreenToGrid(FGrid, MatInverse(GridToFrame()), columns, rows);
    TPoint indexMin, indexMax;
    VisibleIndexRange(FGrid, columns, rows, indexMin, indexMax);
    const TVector3 low = GridPoint(FGrid, indexMin.x, indexMin.y);
    const TVector3 high = GridPoint(FGrid, indexMax.x, indexMax.y);
    return CheckDSepForRegion(dSep, {low.x, low.y}, {high.x, high.y});
}

void TQuorvelForm::ArrowAreaSize1Click() {
    const float size = AskFloat("Please enter the desired arrow size", "size:", FArrowAreaSize);
    StoreChecked(FArrowAreaSize, size, CheckArrowAreaSize(size));
    Redraw();
}

void TQuorvelForm::Setdt1Click() {
    const float dt = AskFloat("Please enter the desired value for dt", PromptWithExtent("size"), FDt);
    AcceptParameter(FDt, dt, CheckDt(dt));
    Repaint();
}

void TQuorvelForm::SetdSep1Click() {
    const float dSep = AskFloat("Please enter the desired value for dSep", PromptWithExtent("size"), FDSep);
    AcceptParameter(FDSep, dSep, CheckDSepForView(dSep));
    Repaint();
}

void TQuorvelForm::SetdTest1Click() {
    const float dTest = AskFloat("Please enter the desired value for dTest", "size:", FDTest);
    AcceptParameter(FDTest, dTest, CheckDTest(dTest));
    Repaint();
}

void TQuorvelForm::SetGlyphSize1Click() {
    const float size = AskFloat("Please enter the desired Glyph Size",
                                PromptWithExtent("size relativ to DT"), FGlyphSize);
    AcceptParameter(FGlyphSize, size, CheckGlyphSize(size));
    Repaint();
}

QString TQuorvelForm::PromptWithExtent(const QString& prompt) const {
    if (!FGridSet) return prompt + QLatin1Char(':');
    return prompt + QStringLiteral(" (grid: %1):")
                        .arg(QString::fromStdString(GridExtentText(FViewState.Bounds())));
}

void TQuorvelForm::SuitParameters1Click() {
    TFrameSettings suited;  // without a grid, a new window's numbers
    if (FGridSet) SuitParametersToView(suited, FViewState.Bounds(), OuterSize().width(), OuterSize().height());
    SetStreamlineParameters(suited);
    Repaint();
}

// Choices a new window takes.

namespace {

TNewWindowChoices& ChoicesForNewWindows() {
    static TNewWindowChoices choices;
    return choices;
}

}  // namespace

TNewWindowChoices NewWindowChoices() { return ChoicesForNewWindows(); }

void SetNewWindowChoices(const TNewWindowChoices& choices) { ChoicesForNewWindows() = choices; }

void TQuorvelForm::FillEmptyRegions1Click() {
    FillEmptyRegions1->setChecked(!FillEmptyRegions1->isChecked());
    ChoicesForNewWindows().FillEmptyRegions = FillEmptyRegions1->isChecked();
    Redraw();
}

void TQuorvelForm::SmoothBackground1Click() {
    SmoothBackground1->setChecked(!SmoothBackground1->isChecked());
    ChoicesForNewWindows().SmoothBackground = SmoothBackground1->isChecked();
    if (FGridSet) Redraw();
}

void TQuorvelForm::YAxisUp1Click() {
    YAxisUp1->setChecked(!YAxisUp1->isChecked());
    ChoicesForNewWindows().YAxisUp = YAxisUp1->isChecked();
    // The mirrored picture starts whole, as after Fit To Page.
    FViewState.SetYUp(YAxisUp1->isChecked());
    if (FGridSet) Redraw();
}

// The background field.

void TQuorvelForm::FillFieldMenu() {
    FillFieldChoices(Field1, FFieldGroup, false, FBackgroundField,
                     [this](int32_t field) { SelectBackgroundField(field); });
    // Streamlines in their own colour, or coloured like a background.
    FillFieldChoices(LineColour1, FLineColourGroup, true, FLineColourField,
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
        const std::string title = BackgroundTitle(field, FLabels);
        return QString::fromStdString(title.empty() ? BackgroundFieldName(field) : title);
    };
    for (int32_t field = kFirstField; field <= FGrid.AdditionalFields; ++field) add(field, caption(field));
    add(kSpeedField, caption(kSpeedField));
}

void TQuorvelForm::SelectBackgroundField(int32_t field) {
    FBackgroundField = field;
    for (QAction* item : FFieldGroup->actions()) item->setChecked(item->data().toInt() == field);
    FHeldScale.reset();  // a held range belongs to the field it was seen in
    NameLegend();
    UpdateDataRanges();
    Redraw();
}

void TQuorvelForm::HoldScale1Click() {
    HoldScale1->setChecked(!HoldScale1->isChecked());
    FHeldScale.reset();  // holding starts from the timestep shown
    UpdateDataRanges();
    Redraw();
}

void TQuorvelForm::CreateColourMapMenu() {
    ColourMap1 = Background1->addMenu("Colour &Map");
    FColourMapGroup = new QActionGroup(this);
    FColourMapGroup->setExclusive(true);
    for (const TColourMapName& entry : kColourMapNames) {
        QAction* item = ColourMap1->addAction(QString::fromUtf8(entry.Caption));
        item->setCheckable(true);
        item->setChecked(entry.Map == FColourMap);
        item->setData(static_cast<int>(entry.Map));
        FColourMapGroup->addAction(item);
        const TColourMap map = entry.Map;
        connect(item, &QAction::triggered, this, [this, map] { ReportFailures([&] { SelectColourMap(map); }); });
    }
}

void TQuorvelForm::SelectColourMap(TColourMap map) {
    FColourMap = map;
    for (QAction* item : FColourMapGroup->actions())
        item->setChecked(item->data().toInt() == static_cast<int>(map));
    NameLegend();
    if (FGridSet) Redraw();
}

void TQuorvelForm::SetLabels(TFieldLabels labels) {
    FLabels = std::move(labels);
    FillFieldMenu();  // the menus and the legend name the fields as the data set does
    NameLegend();
}

void TQuorvelForm::SetFixedRange(std::optional<TValueRange> range) {
    FFixedRange = range;
    if (FGridSet) Redraw();
}

void TQuorvelForm::SetRange1Click() {
    // The range in force, as the field's values span it (not widened for the map).
    const TValueRange shown = FFixedRange ? *FFixedRange
                              : HoldScale1->isChecked() && FHeldScale ? *FHeldScale
                                                                     : ShownScale();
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

TValueRange TQuorvelForm::BackgroundScale() const {
    if (FFixedRange) return ColourSpan(FColourMap, *FFixedRange);
    if (HoldScale1->isChecked() && FHeldScale) return ColourSpan(FColourMap, *FHeldScale);
    return ColourSpan(FColourMap, ShownScale());
}

TValueRange TQuorvelForm::ShownScale() const {
    const int32_t stride = RecordStride(FGrid);
    const bool kept = FShownScale && FShownScale->Data.Values() == FData.Values() &&
                      FShownScale->Data.Length() == FData.Length() && FShownScale->Field == FBackgroundField &&
                      FShownScale->Stride == stride;
    if (!kept) FShownScale = TShownScale{FData, FBackgroundField, stride, FieldExtent(FGrid, FData, FBackgroundField)};
    return FShownScale->Range;
}
