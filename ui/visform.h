#pragma once
// The visualisation window: one view of the loaded data set inside the main
// window's MDI area. What it shows and every command on it live in its
// model (view/visualisationmodel.h); the window holds its widgets and menu,
// turns input into the model's commands and sets the menu's check marks
// from the model in one UpdateMenus. Every picture is the model's frame
// request composed by the frame renderer (render/framerenderer.h) on a worker
// thread, scheduled by ui/framescheduler.h; the paint event only copies the
// result. While a frame composes, the GUI goes on running: a newer frame
// cancels the one it replaces, a long composition shows its progress with
// Cancel (and Esc), and a cancel leaves the earlier picture with "Drawing
// cancelled" over it.
//
// W x H, the size all view arithmetic uses, is the sub-window's outer size
// (frame and caption included), or the render size set for headless use.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dataset/vis.h"
#include "geometry/matrix.h"
#include "render/framerenderer.h"
#include "view/framerequest.h"
#include "view/streamlineexport.h"
#include "view/viewstate.h"
#include "view/visualisationmodel.h"

class QAction;
class QActionGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QMdiArea;
class QMenu;
class QPainter;
class TFrameScheduler;
class TKeptBackground;

// The choices a new window starts with: each window's own toggle makes the
// next new window start the same way. Program settings read and set them
// once at start and at the end to keep them across runs.
TNewWindowChoices NewWindowChoices();
void SetNewWindowChoices(const TNewWindowChoices& choices);

class TQuorvelForm : public QWidget {
    Q_OBJECT

public:
    // Asks for a colour, given the colour last chosen in this window; nullopt on Cancel.
    using TColorChooser = std::function<std::optional<QColor>(QWidget* parent, const QColor& last)>;
    // Asks for a text: title, label of the edit field, initial text; the edited
    // text on OK, nullopt on Cancel.
    using TTextAsker = std::function<std::optional<QString>(
        QWidget* parent, const QString& caption, const QString& prompt, const QString& text)>;

    explicit TQuorvelForm(QWidget* parent = nullptr);  // runs FormCreate
    ~TQuorvelForm() override;

    // A form inside a new sub-window of area, destroyed when closed, outer size
    // 614 x 518, caption "QuorvelForm"; not shown yet.
    static TQuorvelForm* CreateChild(QMdiArea* area);

    // What the window shows and every command on it; the model's W x H is
    // the window's present one.
    TVisualisationModel& Model();
    const TVisualisationModel& Model() const { return FModel; }

    // Takes a copy of the grid, derives bounds, FGridToUnit and the base view,
    // suits dt, dSep, dTest and the glyph size to the grid's extent, then runs
    // FormResize. Raises EQuorvelError for a grid without points or without
    // extent; the window then keeps its earlier state.
    void SetGrid(const TGridData& grid);
    void SetFileList(const std::vector<std::string>* list);  // not owned
    // What the data set calls its fields and their units (the colour bar's
    // title); a window without them names the fields "Field 1", ...
    void SetLabels(TFieldLabels labels);
    // The timesteps pathlines and streaklines follow (shared).
    void SetTimeSeries(std::shared_ptr<const TTimeSeries> series);
    void LoadTimestep(int index, bool Reverse, bool Hurricane);
    // Shares data, the values of timestep, and redraws; an array that does
    // not fit this window's grid exactly is skipped and the window keeps its
    // data and picture.
    void UpdateDataSet(const TDataSet& data, int timestep = 0);
    void UpdateDataRanges();
    TGridBounds GridBounds() const { return FModel.GridBounds(); }
    float GridAspect() const { return FModel.GridAspect(); }

    // Makes the current state visible before returning: composes the frame on
    // a worker thread and shows it, painting the window at once. While it
    // waits the GUI keeps running; it returns as soon as its frame or a newer
    // one is on the screen, or the drawing was cancelled.
    void Redraw();
    // Composes and paints the whole window at once whatever ForceRepaint1 says.
    void Repaint();

    // The composition a Redraw waits for.
    bool Drawing() const;
    // Stops it: the earlier picture stays, with "Drawing cancelled" over it.
    void CancelDrawing();
    // Its placement control (progress, cancel); null when none is composing.
    std::shared_ptr<TPlacementControl> DrawingControl() const;
    // What the strip over the picture says; empty while none is shown.
    QString DrawingNotice() const;
    void ResetView();

    // The window's present size, so that arranging the windows keeps it.
    QSize sizeHint() const override;
    // W x H: the sub-window's outer size, or the render size when one is set.
    QSize OuterSize() const;
    // Headless use: lay the view out over this W x H instead of a window's.
    void SetRenderSize(QSize outer);

    // Frame composition. The raw frame is k*W x k*H (k = 2 with 2x2SS),
    // Format_BGR888, white with the selected layer; ComposeFrame reduces it
    // to W x H by averaging each 2 x 2 block. useClickSeed composes the
    // Ctrl-click frame: the streamline layer alone, seeded at the click seed.
    QImage ComposeFrame(bool useClickSeed = false);
    QImage ComposeRawFrame(bool useClickSeed = false);
    // Everything the frame of the current state depends on, with the
    // caches the window keeps from frame to frame; useClickSeed asks for
    // the Ctrl-click frame.
    TFrameRequest FrameRequest(bool useClickSeed = false);
    // What the window keeps for its renderer from frame to frame.
    TFrameCaches FrameCaches() const;
    // The last composed frame (W x H) and what the window shows right now
    // (the frame, moved by a pan in progress or crossed by the rubber band).
    const QImage& Frame() const { return FFrame; }
    const QImage& ShownFrame() const { return FScreen; }

    QList<QAction*> MergedMenuActions() const;  // "&Visualisation", then FitToWindow1

    // Drawing on a frame (Format_BGR888) from the window's state, through
    // the frame renderer.
    void MapScreenToGrid(const TMatrix3& Inverse, std::vector<int32_t>& Columns,
                         std::vector<int32_t>& Rows) const;
    void DrawBackground(QImage& Bitmap);
    void DrawDataGrid(QImage& Bitmap);
    void DrawArrowPlot(QImage& Bitmap, int32_t AreaSize);
    void DrawArrow(QPainter& Canvas, TPoint Position, TVector2 V, float Length) const;
    void DrawStreamlines(QImage& Bitmap, uint8_t Kind, bool UseClickSeed);

    // Replaceable dialogs (tests install their own; empty restores the platform's).
    static void SetColorChooser(TColorChooser chooser);
    static void SetTextAsker(TTextAsker asker);
    float AskFloat(const QString& Caption, const QString& Prompt, float Value);
    // The text asker's answer (the input box unless one is set); nullopt on Cancel.
    std::optional<QString> AskText(const QString& Caption, const QString& Prompt, const QString& Text);

    // Event handlers; Qt's events route to them.
    void FormCreate();
    void FormShow();
    void FormResize();
    void FormClose();
    void FormPaint();
    void FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void FormMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void FormMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void FormMouseWheel(Qt::KeyboardModifiers Shift, int WheelDelta, QPoint MousePos);
    void FormKeyPress(QChar Key);
    void FormKeyUp(int Key, Qt::KeyboardModifiers Shift);
    void Label1MouseMove();
    void ZoomToRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
    // A seed of pathlines and streaklines under window pixel (X, Y).
    void AddParticleSeed(int X, int Y);
    // The drag under way: the window pixel it began at (StartX = -1: none)
    // and the button that began it.
    struct TDragState {
        int32_t StartX;
        int32_t StartY;
        Qt::MouseButton Button;
    };
    TDragState Drag() const { return {FDragStartX, FDragStartY, FDragButton}; }

    void DataGrid1Click();
    void ArrowPlot1Click();
    void EulerIntegration1Click();
    void RungeKuttaIntegration1Click();
    void Pathlines1Click();
    void Streaklines1Click();
    void ClearParticleSeeds1Click();
    void CoherentAnimation1Click();
    void Enable1Click();
    void LowColor1Click();
    void MediumColor1Click();
    void HighColor1Click();
    void ArrowAreaSize1Click();
    void VariableArrowLength1Click();
    void ArrowColor1Click();
    void Setdt1Click();
    void SetdSep1Click();
    void SetdTest1Click();
    void StreamlineColor1Click();
    void GlyphMapping1Click();
    void SetGlyphSize1Click();
    void ForceRepaint1Click();
    void N2x2SSAntialiasing1Click();
    void FitToWindow1Click();
    // dt, dSep, dTest and the glyph size suited to the grid again.
    void SuitParameters1Click();
    void FillEmptyRegions1Click();
    void YAxisUp1Click();
    void SmoothBackground1Click();
    void HoldScale1Click();
    // Asks for a fixed range of the background's colours ("MIN,MAX"; empty
    // gives the field's own range back).
    void SetRange1Click();
    void AntialiasLines1Click();
    void Axes1Click();
    void SetLineWidth1Click();
    // Colours the streamlines by field, or (kPlainLines) in the streamline colour.
    void SelectLineColour(int32_t field);
    void SelectColourMap(TColourMap map);
    void SetFixedRange(std::optional<TValueRange> range);
    // Colours the background by field (view/backgroundfield.h).
    void SelectBackgroundField(int32_t field);

signals:
    // A newly composed frame has become the window's picture.
    void FrameShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateLegend();
    // The legend's box as wide as its captions need.
    void FitLegend();
    // The legend's captions name the background's field ("High Pressure", "High Speed |v|").
    void NameLegend();
    // The legend's squares in the colours of the map's high, middle and low ends.
    void PaintLegend();
    void CreateMenus();
    void CreateModeItems();
    void CreateBackgroundMenu();
    void CreateArrowItems();
    void CreateStreamlineItems();
    QAction* AddMenuItem(QMenu* menu, const QString& caption, void (TQuorvelForm::*handler)(),
                         bool checkable = false);
    // A switch of the model's, checked as the model says.
    QAction* AddToggleItem(QMenu* menu, const QString& caption, void (TQuorvelForm::*handler)(),
                           TViewToggle toggle);
    // Sets every check mark of the menu from the model.
    void UpdateMenus();
    void NameParts();
    // Shows a composed frame: keeps it and hands it to the screen.
    void ShowFrame(QImage frame, bool paintLater);
    // Asks for the colour of slot; inLegend: one of the legend's three.
    void ChooseColor(TColourSlot slot, bool inLegend);
    // Shows why a number was refused, or the warning about the one accepted.
    void ReportParameter(const TParameterOutcome& outcome);
    // A prompt with the grid's extent as a hint, once there is a grid.
    QString PromptWithExtent(const QString& prompt) const;
    void SelectMode(TDisplayMode mode);
    // Flips a switch of the model.
    void Flip(TViewToggle toggle);
    void DrawRubberBand(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    void ScrollScreen(int dx, int dy);
    void DrawFrame(TFrameRequest request);
    void RestoreScreen();  // shows the kept frame again, without composing
    // The model with the window's present W x H.
    TVisualisationModel& Sized();
    TWindowExtent Extent() const;
    void ShowReadout(int X, int Y);
    QRect ClientRect() const;

    // Fills menu with one radio item per field (after "Streamline Color"
    // withPlain), chosen checked, each calling select.
    void FillFieldChoices(QMenu* menu, QActionGroup* group, bool withPlain, int32_t chosen,
                          const std::function<void(int32_t)>& select);
    // The Colour Map submenu, one radio item per map.
    void CreateColourMapMenu();
    // The Field submenu's items for the grid's additional fields.
    void FillFieldMenu();

    TVisualisationModel FModel;
    // The background of the latest frame (see TKeptBackground).
    const std::shared_ptr<TKeptBackground> FKeptBackground;
    int32_t FDragStartX = -1, FDragStartY = 0;  // FDragStartX = -1: no drag
    int32_t FDragX = 0, FDragY = 0;
    Qt::MouseButton FDragButton = Qt::LeftButton;

    // Legend.
    QLabel* Label1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QFrame* Shape1 = nullptr;
    QFrame* Shape2 = nullptr;
    QFrame* Shape3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;

    // Menu.
    QMenu* Visualisation1 = nullptr;
    QAction* DataGrid1 = nullptr;
    QAction* ArrowPlot1 = nullptr;
    QAction* EulerIntegration1 = nullptr;
    QAction* RungeKuttaIntegration1 = nullptr;
    QAction* Pathlines1 = nullptr;
    QAction* Streaklines1 = nullptr;
    QAction* ClearParticleSeeds1 = nullptr;
    QAction* CoherentAnimation1 = nullptr;
    QMenu* Background1 = nullptr;
    QAction* Enable1 = nullptr;
    QAction* LowColor1 = nullptr;
    QAction* MediumColor1 = nullptr;
    QAction* HighColor1 = nullptr;
    QAction* ArrowAreaSize1 = nullptr;
    QAction* VariableArrowLength1 = nullptr;
    QAction* ArrowColor1 = nullptr;
    QAction* Setdt1 = nullptr;
    QAction* SetdSep1 = nullptr;
    QAction* SetdTest1 = nullptr;
    QAction* StreamlineColor1 = nullptr;
    QAction* GlyphMapping1 = nullptr;
    QAction* SetGlyphSize1 = nullptr;
    QAction* SuitParameters1 = nullptr;  // "Suit Parameters To Grid"
    QAction* FillEmptyRegions1 = nullptr;
    QAction* YAxisUp1 = nullptr;
    QMenu* Field1 = nullptr;             // "&Field": Field 1 ... Field n, Speed |v|
    QAction* HoldScale1 = nullptr;
    QAction* SetRange1 = nullptr;        // "Set &Range..."
    QMenu* LineColour1 = nullptr;        // "Colour Streamlines &By": Streamline Color, Field 1 ..., Speed |v|
    QAction* AntialiasLines1 = nullptr;
    QAction* SetLineWidth1 = nullptr;
    QAction* Axes1 = nullptr;
    QMenu* ColourMap1 = nullptr;         // "Colour &Map": the maps of view/colourmap.h
    QAction* SmoothBackground1 = nullptr;
    QAction* ForceRepaint1 = nullptr;
    QAction* N2x2SSAntialiasing1 = nullptr;
    QAction* FitToWindow1 = nullptr;
    // The radio items of the display modes and the switches, with what they stand for.
    std::vector<std::pair<QAction*, TDisplayMode>> FModeItems;
    std::vector<std::pair<QAction*, TViewToggle>> FToggleItems;

    QActionGroup* FModeGroup = nullptr;
    QActionGroup* FFieldGroup = nullptr;
    QActionGroup* FLineColourGroup = nullptr;
    QActionGroup* FColourMapGroup = nullptr;
    QAction* FVisualisationAction = nullptr;
    QSize FRenderSize;          // headless W x H; invalid when the window's own size is used
    QImage FFrame;              // last composed frame, W x H, Format_BGR888
    QImage FScreen;             // what the window shows, W x H, Format_RGB32
    QColor FLastColor = Qt::black;  // last colour chosen in this window's colour dialog
    bool FPaintLater = false;      // in resize or show: the next paint event shows the frame
    // Composes the frames on worker threads; destroyed first, so that no
    // worker outlives the window.
    std::unique_ptr<TFrameScheduler> FScheduler;
};

// One number of the readout caption: two decimals after rounding to five
// significant digits, scientific beyond five digits before the point, with
// the user's decimal separator.
QString FormatReadoutNumber(float value);
// What the readouts show for a value that is no finite number: a point
// without data.
inline const QString kNoDataText = QStringLiteral("no data");
// FormatReadoutNumber, or kNoDataText for a value that is not finite.
QString FormatReadoutValue(float value);
