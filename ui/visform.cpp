// The visualisation window: creation, the legend, the data it hands to its
// model and the way a composed frame reaches the screen.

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
#include <QScopedValueRollback>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "dataset/recordranges.h"
#include "geometry/floatops.h"
#include "ui/application.h"
#include "render/frame.h"
#include "render/keptbackground.h"
#include "ui/framescheduler.h"
#include "ui/handcursor.h"
#include "view/suitedparameters.h"

namespace {

constexpr QSize kInitialOuterSize(614, 518);
constexpr const char* kInitialCaption = "QuorvelForm";

// The number of the next window opened.
uint32_t NextWindowStream() {
    static std::atomic<uint32_t> next{kFirstWindowStream};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

TQuorvelForm::TQuorvelForm(QWidget* parent)
    : QWidget(parent),
      FModel(NextWindowStream(), NewWindowChoices()),
      FKeptBackground(std::make_shared<TKeptBackground>()) {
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
    FScheduler = std::make_unique<TFrameScheduler>(
        this, [this](QImage frame, bool paintLater) { ShowFrame(std::move(frame), paintLater); });
    FModel.Observe([this] { UpdateMenus(); });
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
    UpdateMenus();
}

TVisualisationModel& TQuorvelForm::Model() { return Sized(); }

TWindowExtent TQuorvelForm::Extent() const {
    const QSize outer = OuterSize();
    TWindowExtent extent{outer.width(), outer.height()};
    if (!FRenderSize.isValid()) {
        // The frame is laid over the outer size; the window shows its client part.
        extent.ShowsAll = false;
        extent.VisibleWidth = width();
        extent.VisibleHeight = height();
    }
    return extent;
}

TVisualisationModel& TQuorvelForm::Sized() {
    FModel.SetExtent(Extent());
    return FModel;
}

namespace {

constexpr int kLegendLabelLeft = 32;  // the captions beside the legend's colour squares

}  // namespace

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
    GroupBox1->installEventFilter(this);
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
    auto label = [&](int top, int width, const char* caption) {
        auto* text = new QLabel(caption, GroupBox1);
        text->setGeometry(kLegendLabelLeft, top, width, 13);
        return text;
    };
    const TFrameSettings defaults;  // the squares show the starting colours
    Shape1 = square(16, defaults.HighColor);
    Shape2 = square(40, defaults.MediumColor);
    Shape3 = square(64, defaults.LowColor);
    Label2 = label(18, 66, "High Pressure");
    Label3 = label(42, 66, "Zero Pressure");
    Label4 = label(66, 64, "Low Pressure");
    FitLegend();
    GroupBox1->hide();
}

void TQuorvelForm::FitLegend() {
    constexpr int kLabelRightMargin = 15;  // between the captions and the box's right edge
    constexpr int kDesignedWidth = 113;
    int groupWidth = kDesignedWidth;
    for (QLabel* text : {Label2, Label3, Label4}) {
        // A caption in a face wider than the designed one would be cut short.
        text->resize(std::max(text->width(), text->sizeHint().width()), text->height());
        groupWidth = std::max(groupWidth, kLegendLabelLeft + text->width() + kLabelRightMargin);
    }
    GroupBox1->resize(groupWidth, GroupBox1->height());
}

void TQuorvelForm::NameLegend() {
    // The first field of our own files is the pressure the legend was made for.
    const int32_t field = FModel.BackgroundField();
    const std::string title = BackgroundTitle(field, FModel.Labels());
    const QString name = field == kFirstField && title.empty()
                             ? QStringLiteral("Pressure")
                             : QString::fromStdString(title.empty() ? BackgroundFieldName(field) : title);
    // Viridis and cividis put the middle of the range, not zero, in the middle.
    const TColourMap map = FModel.ColourMap();
    const bool zeroInMiddle = map == TColourMap::Blend || map == TColourMap::Balance;
    Label2->setText(QStringLiteral("High ") + name);
    Label3->setText((zeroInMiddle ? QStringLiteral("Zero ") : QStringLiteral("Middle ")) + name);
    Label4->setText(QStringLiteral("Low ") + name);
    FitLegend();
    PaintLegend();
}

void TQuorvelForm::PaintLegend() {
    const auto paint = [](QFrame* square, const QColor& colour) {
        QPalette fill = square->palette();
        fill.setColor(QPalette::Window, colour);
        square->setPalette(fill);
    };
    const TColourMap map = FModel.ColourMap();
    if (map == TColourMap::Blend) {
        paint(Shape1, ColorToQColor(FModel.Colour(TColourSlot::High)));
        paint(Shape2, ColorToQColor(FModel.Colour(TColourSlot::Medium)));
        paint(Shape3, ColorToQColor(FModel.Colour(TColourSlot::Low)));
        return;
    }
    paint(Shape1, QColor::fromRgb(ColourMapBGR(map, 1.0f)));
    paint(Shape2, QColor::fromRgb(ColourMapBGR(map, 0.5f)));
    paint(Shape3, QColor::fromRgb(ColourMapBGR(map, 0.0f)));
}

void TQuorvelForm::SetGrid(const TGridData& grid) {
    const TVisualisationModel::TGridState earlier = FModel.GridState();
    Sized().SetGrid(grid);
    try {
        Redraw();
    } catch (...) {
        FModel.RestoreGridState(earlier);
        throw;
    }
    FillFieldMenu();
}

void TQuorvelForm::SetFileList(const std::vector<std::string>* list) { FModel.SetFileList(list); }

void TQuorvelForm::SetTimeSeries(std::shared_ptr<const TTimeSeries> series) {
    FModel.SetTimeSeries(std::move(series));
}

void TQuorvelForm::LoadTimestep(int index, bool Reverse, bool Hurricane) {
    if (Sized().LoadTimestep(index, Reverse, Hurricane)) Redraw();
}

void TQuorvelForm::UpdateDataSet(const TDataSet& data, int timestep) {
    if (Sized().ShowTimestep(data, timestep)) Redraw();
}

void TQuorvelForm::UpdateDataRanges() { Sized().UpdateDataRanges(); }

void TQuorvelForm::FormResize() {
    if (!FModel.GridSet()) return;
    Sized().LayOutView();
    Redraw();
}

void TQuorvelForm::FormShow() { FormResize(); }

void TQuorvelForm::FormClose() {
    // The sub-window is created to be deleted on close, which destroys this
    // form and releases its share of the data and the grid points.
}

void TQuorvelForm::ResetView() {
    Sized().ResetView();
    Redraw();
}

void TQuorvelForm::FitToWindow1Click() {
    Sized().FitToPage();
    Redraw();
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

void TQuorvelForm::ShowFrame(QImage frame, bool paintLater) {
    FFrame = std::move(frame);
    FScreen = FFrame.convertToFormat(QImage::Format_RGB32);
    emit FrameShown();
    // A frame whose seeds started nothing says so in the caption too.
    const std::string notice = FModel.PlacementNotice();
    if (!notice.empty()) setWindowTitle(QString::fromStdString(notice));
    if (paintLater)
        update();
    else
        repaint();
}

TFrameRequest TQuorvelForm::FrameRequest(bool useClickSeed) { return Sized().FrameRequest(useClickSeed); }

void TQuorvelForm::DrawFrame(TFrameRequest request) {
    FScheduler->Draw(std::move(request), FrameCaches(), FPaintLater);
}

bool TQuorvelForm::Drawing() const { return FScheduler->Drawing(); }

void TQuorvelForm::CancelDrawing() { FScheduler->Cancel(); }

std::shared_ptr<TPlacementControl> TQuorvelForm::DrawingControl() const { return FScheduler->Control(); }

QString TQuorvelForm::DrawingNotice() const { return FScheduler->Notice(); }

void TQuorvelForm::FormPaint() { DrawFrame(FrameRequest(false)); }

void TQuorvelForm::Redraw() {
    if (FModel.Toggle(TViewToggle::ForceRepaint))
        Repaint();
    else
        FormPaint();
}

// Qt paints a widget as a whole: painting over the window's contents and
// invalidating and painting all of it at once are the same here.
void TQuorvelForm::Repaint() { FormPaint(); }

void TQuorvelForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, FScreen);
}

// Qt events routed to the handlers.

// Resize and show arrive while Qt is still laying the window out: painting
// the window synchronously then leaves copies of its old frame and buttons on
// the screen. The new frame is composed at once and reaches the screen with
// the next paint event; every other redraw still paints before it returns.
void TQuorvelForm::resizeEvent(QResizeEvent*) {
    FScheduler->PlacePanel();
    const QScopedValueRollback paintLater(FPaintLater, true);
    ReportFailures([&] { FormResize(); });
}

void TQuorvelForm::showEvent(QShowEvent*) {
    const QScopedValueRollback paintLater(FPaintLater, true);
    ReportFailures([&] { FormShow(); });
}

QSize TQuorvelForm::sizeHint() const {
    // The size the window has: arranging the windows (Cascade) keeps it.
    return size().isEmpty() ? QWidget::sizeHint() : size();
}

void TQuorvelForm::closeEvent(QCloseEvent* event) {
    if (FScheduler->Waiting()) {
        // A wait for a frame is on the stack and the window must outlive it:
        // the drawing stops, and the window closes once the wait has ended.
        FScheduler->CloseWhenDone();
        event->ignore();
        return;
    }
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
    if (mouseGrabber() == this) releaseMouse();  // taken over from the legend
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
    if (watched == GroupBox1 && event->type() == QEvent::MouseButtonPress) {
        // A press on the open legend starts a drag as anywhere else: the
        // legend closes and the window takes the press and what follows.
        auto* press = static_cast<QMouseEvent*>(event);
        const QPoint at = GroupBox1->mapToParent(press->position().toPoint());
        GroupBox1->hide();
        if (isVisible()) grabMouse();
        ReportFailures(
            [&] { FormMouseDown(press->button(), press->modifiers(), at.x(), at.y()); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
