// Navigation: rubber-band zoom, right-drag pan, wheel and key zoom, arrow-key
// pan, the legend and the cursor readout in the caption. Every gesture ends
// in a command on the model's view and a Redraw.

#include <QCoreApplication>
#include <QGroupBox>
#include <QLocale>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/floatops.h"
#include "geometry/numberformat.h"
#include "ui/handcursor.h"
#include "ui/visform.h"

namespace {

constexpr int kRubberBandWidth = 3;

}  // namespace

QString FormatReadoutNumber(float value) {
    return QString::fromStdString(ReadoutText(value, QString(QLocale().decimalPoint()).toStdString()));
}

QString FormatReadoutValue(float value) {
    return std::isfinite(value) ? FormatReadoutNumber(value) : kNoDataText;
}

void TQuorvelForm::FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                 int Y) {
    if (Shift.testFlag(Qt::ControlModifier)) {
        // A Ctrl-click seeds the streamlines, or adds a seed of pathlines
        // and streaklines; it is no navigation gesture.
        if (IsParticleMode(FModel.DisplayMode())) {
            AddParticleSeed(X, Y);
            return;
        }
        if (!IsStreamlineMode(FModel.DisplayMode())) return;
        Sized().SetClickSeed(X, Y);
        DrawFrame(FrameRequest(true));
        return;
    }
    // A press during a drag drops that drag: nothing of it stays on the screen.
    if (FDragStartX >= 0) RestoreScreen();
    if (Button == Qt::RightButton) setCursor(HandCursor());
    FDragStartX = X;
    FDragStartY = Y;
    FDragX = X;
    FDragY = Y;
    FDragButton = Button;
    // Qt keeps sending moves and the release to the pressed widget.
}

void TQuorvelForm::AddParticleSeed(int X, int Y) {
    if (Sized().AddParticleSeed(X, Y)) Redraw();
}

void TQuorvelForm::FormMouseMove(Qt::KeyboardModifiers, int X, int Y) {
    GroupBox1->hide();
    if (FDragStartX >= 0) {
        if (FDragButton == Qt::RightButton) {
            ScrollScreen(X - FDragX, Y - FDragY);
            FDragX = X;
            FDragY = Y;
        } else if (FDragButton == Qt::LeftButton) {
            DrawRubberBand(FDragStartX, FDragStartY, FDragX, FDragY);
            FDragX = X;
            FDragY = Y;
            DrawRubberBand(FDragStartX, FDragStartY, FDragX, FDragY);
        }
        return;
    }
    ShowReadout(X, Y);
}

void TQuorvelForm::ShowReadout(int X, int Y) {
    if (!FModel.GridSet()) return;  // no transforms to read through yet
    const QSize outer = OuterSize();
    if (outer.width() <= 0 || outer.height() <= 0) return;
    const TPoint base = Sized().PointedGridPoint(X, Y).Base;
    const int32_t i = base.x;
    const int32_t j = base.y;
    const TGridData& grid = FModel.Grid();
    const TVector3 p = GridPoint(grid, i, j);
    const float u = DataValue(grid, FModel.Data(), i, j, 0);
    const float v = DataValue(grid, FModel.Data(), i, j, 1);
    const QString position = QStringLiteral("GridPos: %1 : %2 / Vector: ")
                                 .arg(FormatReadoutNumber(p.x), FormatReadoutNumber(p.y));
    if (!IsFiniteVector(Vector2(u, v))) {
        setWindowTitle(position + kNoDataText);
        return;
    }
    setWindowTitle(position + QStringLiteral("%1 : %2").arg(FormatReadoutNumber(u), FormatReadoutNumber(v)));
}

void TQuorvelForm::FormMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
    setCursor(Qt::ArrowCursor);
    // Let pending paints reach the screen before the view changes; input
    // waits, so no other gesture runs inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (FDragStartX < 0) return;
    const int32_t startX = FDragStartX;
    const int32_t startY = FDragStartY;
    FDragStartX = -1;  // the release ends the drag, whatever happens below
    if (FDragButton == Qt::RightButton) {
        if (X == startX && Y == startY) {
            RestoreScreen();  // pixels moved away and back are shown as they were
            return;
        }
        Sized().PanByPixels(X - startX, Y - startY);
        Redraw();
    } else if (FDragButton == Qt::LeftButton) {
        DrawRubberBand(startX, startY, FDragX, FDragY);
        ZoomToRect(std::min(startX, FDragX), std::min(startY, FDragY), std::max(startX, FDragX),
                   std::max(startY, FDragY));
    }
}

void TQuorvelForm::ZoomToRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
    if (Sized().ZoomToRect({Left, Top, Right, Bottom})) Redraw();
}

void TQuorvelForm::FormMouseWheel(Qt::KeyboardModifiers, int WheelDelta, QPoint) {
    // The pointer position plays no part: the zoom is about the window's centre.
    const TPixelRect rect = Sized().WheelZoomRect(WheelDelta);
    ZoomToRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void TQuorvelForm::FormKeyPress(QChar Key) {
    if (Key != QLatin1Char('+') && Key != QLatin1Char('-')) return;
    const TPixelRect rect = Sized().KeyZoomRect(Key == QLatin1Char('+'));
    ZoomToRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void TQuorvelForm::FormKeyUp(int Key, Qt::KeyboardModifiers) {
    TPanDirection direction;
    switch (Key) {
    case Qt::Key_Left: direction = TPanDirection::Left; break;
    case Qt::Key_Up: direction = TPanDirection::Up; break;
    case Qt::Key_Right: direction = TPanDirection::Right; break;
    case Qt::Key_Down: direction = TPanDirection::Down; break;
    default: return;
    }
    Sized().PanStep(direction);
    Redraw();
}

void TQuorvelForm::Label1MouseMove() { GroupBox1->show(); }

// The shown picture.

void TQuorvelForm::RestoreScreen() {
    FScreen = FFrame.convertToFormat(QImage::Format_RGB32);
    repaint();
}

void TQuorvelForm::DrawRubberBand(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    // A band without extent is never shown: the pointer has not moved yet.
    if (FScreen.isNull() || (X1 == X2 && Y1 == Y2)) return;
    QPainter canvas(&FScreen);
    // NotXor: drawing the same rectangle again restores every pixel under it.
    canvas.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    canvas.setPen(QPen(QColor(0, 255, 0), kRubberBandWidth));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(QRect(QPoint(std::min(X1, X2), std::min(Y1, Y2)),
                          QPoint(std::max(X1, X2), std::max(Y1, Y2))));
    canvas.end();
    repaint();
}

void TQuorvelForm::ScrollScreen(int dx, int dy) {
    const QRect client = ClientRect();
    if (client.isEmpty() || (dx == 0 && dy == 0)) return;
    // Like a device-context scroll: the uncovered strip keeps its old pixels
    // until the release redraws.
    const QImage moved = FScreen.copy(client);
    QPainter canvas(&FScreen);
    canvas.setClipRect(client);
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.drawImage(client.topLeft() + QPoint(dx, dy), moved);
    canvas.end();
    repaint();
}
