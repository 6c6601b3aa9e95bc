// The visualisation window: creation, the data it is given, its transforms
// and the way a composed frame reaches the screen.

#include "ui/visform.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>

#include <algorithm>
#include <cstddef>

#include "geometry/floatops.h"
#include "ui/application.h"
#include "ui/frame.h"
#include "ui/handcursor.h"

namespace {

constexpr QSize kInitialOuterSize(614, 518);
constexpr const char* kInitialCaption = "QuorvelForm";

constexpr TColor kLime = 0x00FF00;
constexpr TColor kYellow = 0x00FFFF;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlack = 0x000000;
constexpr float kDefaultArrowAreaSize = 20.0f;
constexpr float kDefaultDt = 0.1f;
constexpr float kDefaultDSep = 0.8f;
constexpr float kDefaultDTest = 0.5f;
constexpr float kDefaultGlyphSize = 0.3f;
constexpr int kRangeComponents = 10;  // FMaxValue / FMinValue entries

constexpr const char* kNoPointsMessage = "The grid has no points.";
constexpr const char* kNoExtentInYMessage =
    "The grid has no extent in y: all its points have the same y.";

// Grid points the header announces, bounded by the points actually held.
std::size_t UsablePointCount(const TGridData& grid) {
    const std::size_t announced = static_cast<std::size_t>(std::max(grid.DimX, 0)) *
                                  static_cast<std::size_t>(std::max(grid.DimY, 0)) *
                                  static_cast<std::size_t>(std::max(grid.DimZ, 0));
    return std::min(announced, grid.PointCount());
}

TGridBounds BoundsOf(const TGridData& grid) {
    TGridBounds bounds;
    const std::size_t count = UsablePointCount(grid);
    if (count == 0) return bounds;
    const TVector3* points = grid.PointData();
    bounds.MinX = bounds.MaxX = points[0].x;
    bounds.MinY = bounds.MaxY = points[0].y;
    for (std::size_t n = 0; n < count; ++n) {
        const TVector3& p = points[n];
        if (p.x < bounds.MinX) bounds.MinX = p.x;
        if (p.x > bounds.MaxX) bounds.MaxX = p.x;
        if (p.y < bounds.MinY) bounds.MinY = p.y;
        if (p.y > bounds.MaxY) bounds.MaxY = p.y;
    }
    return bounds;
}

// The window state SetGrid replaces, kept so that a failure can restore it.
struct TGridState {
    TGridData Grid;
    bool GridSet;
    float MinX, MaxX, MinY, MaxY;
    TMatrix3 GridToUnit, View, UnitToScreen, SuperSample;
};

}  // namespace

uint32_t ColorToBGR(TColor Color) {
    return ((Color >> 16) & 0xFF) | (((Color >> 8) & 0xFF) << 8) | ((Color & 0xFF) << 16);
}

QColor ColorToQColor(TColor Color) {
    return QColor(static_cast<int>(Color & 0xFF), static_cast<int>((Color >> 8) & 0xFF),
                  static_cast<int>((Color >> 16) & 0xFF));
}

TColor QColorToColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return static_cast<TColor>(rgb.red()) | (static_cast<TColor>(rgb.green()) << 8) |
           (static_cast<TColor>(rgb.blue()) << 16);
}

TQuorvelForm::TQuorvelForm(QWidget* parent) : QWidget(parent) {
    setWindowTitle(kInitialCaption);
    setFont(FormFont());
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    CreateLegend();
    CreateMenus();
    FormCreate();
}

TQuorvelForm::~TQuorvelForm() = default;

TQuorvelForm* TQuorvelForm::CreateChild(QMdiArea* area) {
    auto* form = new TQuorvelForm;
    QMdiSubWindow* window = area->addSubWindow(form);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(kInitialOuterSize);
    return form;
}

void TQuorvelForm::FormCreate() {
    FDragStartX = -1;
    setCursor(Qt::ArrowCursor);
    HandCursor();  // built once, up front, like a loaded resource
    FGridSet = false;
    FArrowAreaSize = kDefaultArrowAreaSize;
    FLowColor = kLime;
    FMediumColor = kYellow;
    FHighColor = kRed;
    FArrowColor = kBlack;
    FStreamlineColor = kBlack;
    FSuperSample = MatScale(Vector2(1.0f, 1.0f));
    FDt = kDefaultDt;
    FDSep = kDefaultDSep;
    FDTest = kDefaultDTest;
    FGlyphSize = kDefaultGlyphSize;
}

void TQuorvelForm::CreateLegend() {
    Label1 = new QLabel("Legend", this);
    Label1->setGeometry(0, 0, 81, 13);
    Label1->setMouseTracking(true);
    Label1->installEventFilter(this);

    GroupBox1 = new QGroupBox("Legend", this);
    GroupBox1->setGeometry(0, 0, 113, 89);
    // Moves over the open legend stay with it, so it stays open under the pointer.
    GroupBox1->setAttribute(Qt::WA_NoMousePropagation);
    GroupBox1->setAutoFillBackground(true);
    auto square = [this](int top, TColor color) {
        auto* shape = new QFrame(GroupBox1);
        shape->setGeometry(8, top, 17, 17);
        shape->setFrameShape(QFrame::Box);
        shape->setAutoFillBackground(true);
        QPalette fill = shape->palette();
        fill.setColor(QPalette::Window, ColorToQColor(color));
        shape->setPalette(fill);
        return shape;
    };
    constexpr int kLabelLeft = 32;
    constexpr int kLabelRightMargin = 15;  // between the captions and the box's right edge
    int groupWidth = GroupBox1->width();
    auto label = [&](int top, int width, const char* caption) {
        auto* text = new QLabel(caption, GroupBox1);
        // A caption in a face wider than the designed one would be cut short.
        width = std::max(width, text->sizeHint().width());
        text->setGeometry(kLabelLeft, top, width, 13);
        groupWidth = std::max(groupWidth, kLabelLeft + width + kLabelRightMargin);
        return text;
    };
    Shape1 = square(16, kRed);
    Shape2 = square(40, kYellow);
    Shape3 = square(64, kLime);
    Label2 = label(18, 66, "High Pressure");
    Label3 = label(42, 66, "Zero Pressure");
    Label4 = label(66, 64, "Low Pressure");
    GroupBox1->resize(groupWidth, GroupBox1->height());
    GroupBox1->hide();
}

void TQuorvelForm::SetGrid(const TGridData& grid) {
    if (UsablePointCount(grid) == 0) throw EQuorvelError(kNoPointsMessage);
    const TGridBounds bounds = BoundsOf(grid);
    constexpr const char* kExtentContext = "while measuring the grid's extent";
    const float width = StoreFloat(static_cast<double>(bounds.MaxX) - bounds.MinX, kExtentContext);
    const float height = StoreFloat(static_cast<double>(bounds.MaxY) - bounds.MinY, kExtentContext);
    if (height == 0.0f) throw EQuorvelError(kNoExtentInYMessage);
    const float size = std::max(width, height);
    const float unitScale = DivideChecked(1.0, size, "while scaling the grid to the unit square");

    const TGridState earlier{FGrid,        FGridSet,    FMinX,       FMaxX,
                             FMinY,        FMaxY,       FGridToUnit, FView,
                             FUnitToScreen, FSuperSample};
    FGrid = grid;
    FGridSet = true;
    FMinX = bounds.MinX;
    FMaxX = bounds.MaxX;
    FMinY = bounds.MinY;
    FMaxY = bounds.MaxY;
    FGridToUnit = MatMultiply(MatScale(Vector2(unitScale, unitScale)),
                              MatTranslate(Vector2(-FMinX, -FMinY)));
    FView = MatIdentity();
    try {
        FormResize();
    } catch (...) {
        FGrid = earlier.Grid;
        FGridSet = earlier.GridSet;
        FMinX = earlier.MinX;
        FMaxX = earlier.MaxX;
        FMinY = earlier.MinY;
        FMaxY = earlier.MaxY;
        FGridToUnit = earlier.GridToUnit;
        FView = earlier.View;
        FUnitToScreen = earlier.UnitToScreen;
        FSuperSample = earlier.SuperSample;
        throw;
    }
}

void TQuorvelForm::SetFileList(const std::vector<std::string>* list) { FFileList = list; }

void TQuorvelForm::LoadTimestep(int index, bool Reverse, bool Hurricane) {
    if (FFileList == nullptr || index < 0 || static_cast<std::size_t>(index) >= FFileList->size())
        return;
    TDataSet data = LoadDataSet((*FFileList)[static_cast<std::size_t>(index)], FGrid, Reverse,
                                Hurricane);
    FData = std::move(data);
    UpdateDataRanges();
    Redraw();
}

bool TQuorvelForm::FitsGrid(const TDataSet& data) const {
    const std::size_t expected = static_cast<std::size_t>(std::max(FGrid.DimX, 0)) *
                                 static_cast<std::size_t>(std::max(FGrid.DimY, 0)) *
                                 static_cast<std::size_t>(std::max(FGrid.DimZ, 0)) *
                                 static_cast<std::size_t>(std::max(RecordStride(FGrid), 0));
    return data.Length() == expected;
}

void TQuorvelForm::UpdateDataSet(const TDataSet& data) {
    if (!FitsGrid(data)) return;
    FData = data;
    UpdateDataRanges();
    Redraw();
}

void TQuorvelForm::UpdateDataRanges() {
    const int32_t stride = RecordStride(FGrid);
    std::fill(std::begin(FMaxValue), std::end(FMaxValue), 0.0f);
    std::fill(std::begin(FMinValue), std::end(FMinValue), 0.0f);
    if (stride < 2 || FData.Empty()) return;
    const std::size_t records = FData.Length() / static_cast<std::size_t>(stride);
    const int32_t components = std::min(kRangeComponents, stride);
    const float* values = FData.Values();
    for (std::size_t r = 0; r < records; ++r) {
        const float* record = values + r * static_cast<std::size_t>(stride);
        for (int32_t c = 0; c < components; ++c) {
            const float v = record[c];
            if (v > FMaxValue[c]) FMaxValue[c] = v;
            if (v < FMinValue[c]) FMinValue[c] = v;
        }
        const float magnitude = StoreFloat(VecLength(Vector2(record[0], record[1])),
                                           "while measuring the largest velocity");
        if (magnitude > FMaxMagnitude) FMaxMagnitude = magnitude;
    }
}

TGridBounds TQuorvelForm::GridBounds() const { return BoundsOf(FGrid); }

float TQuorvelForm::GridAspect() const {
    if (FMaxY == FMinY) throw EQuorvelError(kNoExtentInYMessage);
    return DivideChecked(static_cast<double>(FMaxX) - FMinX, static_cast<double>(FMaxY) - FMinY,
                         "while taking the grid's aspect ratio");
}

int TQuorvelForm::SuperSampleFactor() const { return N2x2SSAntialiasing1->isChecked() ? 2 : 1; }

void TQuorvelForm::FormResize() {
    if (!FGridSet) return;
    const float factor = static_cast<float>(SuperSampleFactor());
    FSuperSample = MatScale(Vector2(factor, factor));
    const float gridAspect = GridAspect();
    const QSize outer = OuterSize();
    const float windowAspect =
        DivideChecked(outer.width(), outer.height(), "while taking the window's aspect ratio");
    const float scale = windowAspect > gridAspect
                            ? static_cast<float>(outer.height())
                            : DivideChecked(outer.width(), gridAspect,
                                            "while fitting the grid into the window");
    FUnitToScreen = MatScale(Vector2(scale, scale));
    Redraw();
}

void TQuorvelForm::FormShow() { FormResize(); }

void TQuorvelForm::FormClose() {
    // The sub-window is created to be deleted on close, which destroys this
    // form and releases its share of the data and the grid points.
}

void TQuorvelForm::ResetView() {
    FView = MatIdentity();
    Redraw();
}

void TQuorvelForm::FitToWindow1Click() { ResetView(); }

TMatrix3 TQuorvelForm::GridToFrame() const {
    return MatMultiply(MatMultiply(MatMultiply(FSuperSample, FUnitToScreen), FView), FGridToUnit);
}

TMatrix3 TQuorvelForm::WindowToGrid() const {
    return MatInverse(MatMultiply(MatMultiply(FUnitToScreen, FView), FGridToUnit));
}

QSize TQuorvelForm::OuterSize() const {
    if (FRenderSize.isValid()) return FRenderSize;
    if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget())) return window->size();
    return size();
}

void TQuorvelForm::SetRenderSize(QSize outer) {
    FRenderSize = outer;
    FormResize();
}

QRect TQuorvelForm::ClientRect() const {
    const QRect frame(QPoint(0, 0), FScreen.size());
    return FRenderSize.isValid() ? frame : frame.intersected(rect());
}

// Showing a frame.

void TQuorvelForm::ShowFrame(QImage frame) {
    FFrame = std::move(frame);
    FScreen = FFrame.convertToFormat(QImage::Format_RGB32);
}

void TQuorvelForm::FormPaint() {
    ShowFrame(ComposeFrame(false));
    repaint();
}

void TQuorvelForm::Redraw() {
    if (ForceRepaint1->isChecked())
        Repaint();
    else
        FormPaint();
}

void TQuorvelForm::Repaint() {
    // The paint event composes the frame; an error there is carried out of
    // the event and raised here, where the caller can report it.
    FComposeOnPaint = true;
    FPaintError = nullptr;
    repaint();
    if (FComposeOnPaint) {
        // Not painted (a hidden window): compose all the same.
        FComposeOnPaint = false;
        ShowFrame(ComposeFrame(false));
    }
    if (FPaintError) std::rethrow_exception(std::exchange(FPaintError, nullptr));
}

void TQuorvelForm::paintEvent(QPaintEvent*) {
    if (FComposeOnPaint) {
        FComposeOnPaint = false;
        try {
            ShowFrame(ComposeFrame(false));
        } catch (...) {
            FPaintError = std::current_exception();
        }
    }
    QPainter painter(this);
    painter.drawImage(0, 0, FScreen);
}

// Qt events routed to the handlers.

void TQuorvelForm::resizeEvent(QResizeEvent*) {
    ReportFailures([&] { FormResize(); });
}

void TQuorvelForm::showEvent(QShowEvent*) {
    ReportFailures([&] { FormShow(); });
}

void TQuorvelForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TQuorvelForm::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    ReportFailures([&] { FormMouseDown(event->button(), event->modifiers(), at.x(), at.y()); });
}

void TQuorvelForm::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    ReportFailures([&] { FormMouseMove(event->modifiers(), at.x(), at.y()); });
}

void TQuorvelForm::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    ReportFailures([&] { FormMouseUp(event->button(), event->modifiers(), at.x(), at.y()); });
}

void TQuorvelForm::wheelEvent(QWheelEvent* event) {
    ReportFailures([&] {
        FormMouseWheel(event->modifiers(), event->angleDelta().y(), event->position().toPoint());
    });
    event->ignore();  // the wheel is not consumed here
}

void TQuorvelForm::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (text.size() == 1) ReportFailures([&] { FormKeyPress(text.front()); });
    QWidget::keyPressEvent(event);
}

void TQuorvelForm::keyReleaseEvent(QKeyEvent* event) {
    // A held key acts once, when it is really released.
    if (!event->isAutoRepeat()) ReportFailures([&] { FormKeyUp(event->key(), event->modifiers()); });
    QWidget::keyReleaseEvent(event);
}

bool TQuorvelForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label1 && event->type() == QEvent::MouseMove) {
        ReportFailures([&] { Label1MouseMove(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
