// Navigation: rubber-band zoom, right-drag pan, wheel and key zoom, arrow-key
// pan, the legend and the cursor readout in the caption. Every gesture ends
// in a new FView and a Redraw; nothing else of the window changes here.

#include <QCoreApplication>
#include <QGroupBox>
#include <QLocale>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "geometry/floatops.h"
#include "ui/handcursor.h"
#include "ui/visform.h"

namespace {

constexpr long double kZoomInMargin = 0.1L;   // "+": the middle 0.8 of the window
constexpr long double kZoomInSpan = 0.8L;
constexpr long double kZoomOutMargin = -0.1L;  // "-": 1.2 times the window
constexpr long double kZoomOutSpan = 1.2L;
constexpr long double kWheelZoomPerNotch = 1.2L;
constexpr int kWheelNotch = 120;
constexpr float kArrowKeyStep = 0.08f;  // view units per arrow key
constexpr int kRubberBandWidth = 3;
constexpr int kReadoutSignificantDigits = 5;
constexpr int kReadoutDecimals = 2;

int32_t RoundLong(long double value) { return RoundToInt(static_cast<double>(std::nearbyintl(value))); }

}  // namespace

QString FormatReadoutNumber(float value) {
    // Rounded to five significant digits first; more than five digits before
    // the point switch to scientific notation.
    const double number = static_cast<double>(value) + 0.0;  // no "-0.00"
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.*e", kReadoutSignificantDigits - 1, number);
    const char* exponent = std::strchr(digits, 'e');
    QString text;
    if (exponent != nullptr && std::atoi(exponent + 1) >= kReadoutSignificantDigits)
        text = QString::number(number, 'E', kReadoutSignificantDigits - 1);
    else
        text = QString::number(std::strtod(digits, nullptr) + 0.0, 'f', kReadoutDecimals);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

void TQuorvelForm::FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                 int Y) {
    if (Shift.testFlag(Qt::ControlModifier)) {
        // A Ctrl-click seeds the streamlines; it is no navigation gesture.
        if (!EulerIntegration1->isChecked() && !RungeKuttaIntegration1->isChecked()) return;
        FSeedX = X;
        FSeedY = Y;
        ShowFrame(ComposeFrame(true));
        repaint();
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
    if (!FGridSet) return;  // no transforms to read through yet
    const QSize outer = OuterSize();
    if (outer.width() <= 0 || outer.height() <= 0) return;
    std::vector<int32_t> columns(static_cast<std::size_t>(outer.width()));
    std::vector<int32_t> rows(static_cast<std::size_t>(outer.height()));
    MapScreenToGrid(WindowToGrid(), columns, rows);
    // Outside W x H the nearest map entry stands in.
    const int32_t i = columns[static_cast<std::size_t>(std::clamp(X, 0, outer.width() - 1))];
    const int32_t j = rows[static_cast<std::size_t>(std::clamp(Y, 0, outer.height() - 1))];
    const TVector3 p = GridPoint(FGrid, i, j);
    const float u = DataValue(FGrid, FData, i, j, 0);
    const float v = DataValue(FGrid, FData, i, j, 1);
    setWindowTitle(QStringLiteral("GridPos: %1 : %2 / Vector: %3 : %4")
                       .arg(FormatReadoutNumber(p.x), FormatReadoutNumber(p.y),
                            FormatReadoutNumber(u), FormatReadoutNumber(v)));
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
        // One view unit spans FUnitToScreen's scale in pixels, so the picture
        // lands where the dragged pixels were shown.
        const double pixelsPerViewUnit = FUnitToScreen.m[0][0];
        constexpr const char* kContext = "while panning";
        const TVector2 d = Vector2(DivideChecked(X - startX, pixelsPerViewUnit, kContext),
                                   DivideChecked(Y - startY, pixelsPerViewUnit, kContext));
        SetView(MatMultiply(MatTranslate(d), FView), kContext);
        Redraw();
    } else if (FDragButton == Qt::LeftButton) {
        DrawRubberBand(startX, startY, FDragX, FDragY);
        ZoomToRect(std::min(startX, FDragX), std::min(startY, FDragY), std::max(startX, FDragX),
                   std::max(startY, FDragY));
    }
}

void TQuorvelForm::ZoomToRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
    // Wide integers: a far-out wheel turn asks for rectangles near the int range.
    int64_t left = Left, top = Top, right = Right, bottom = Bottom;
    const int64_t w = right - left;
    const int64_t h = bottom - top;
    if (w == 0 || h == 0) return;
    if (!FGridSet) return;  // no view to change yet
    constexpr const char* kContext = "while zooming";
    const QSize outer = OuterSize();
    const float rectAspect = DivideChecked(static_cast<double>(w), static_cast<double>(h), kContext);
    const float windowAspect = DivideChecked(outer.width(), outer.height(), kContext);
    // Widen the rectangle, centred, to the window's proportions.
    if (rectAspect > windowAspect) {
        const int64_t c = RoundToInt((w / static_cast<double>(windowAspect) - h) * 0.5);
        top -= c;
        bottom += c;
    } else {
        const int64_t c = RoundToInt((h * static_cast<double>(windowAspect) - w) * 0.5);
        left -= c;
        right += c;
    }
    const TMatrix3 windowToUnit = MatInverse(MatMultiply(FUnitToScreen, FView));
    const TVector3 u1 = MatTransform(
        windowToUnit, Vector3(static_cast<float>(left), static_cast<float>(top), 1.0f));
    const TVector3 u2 = MatTransform(
        windowToUnit, Vector3(static_cast<float>(right), static_cast<float>(bottom), 1.0f));
    const float ex = StoreFloat(static_cast<double>(u2.x) - u1.x, kContext);
    const float ey = StoreFloat(static_cast<double>(u2.y) - u1.y, kContext);
    const float extent = rectAspect < 1.0f ? std::max(ex, ey) : std::min(ex, ey);
    // The chosen extent is to span the window's shorter side. A view unit spans
    // FUnitToScreen's scale in pixels, which is that side except for a grid
    // wider (relative to its height) than the window: there, without this
    // factor, "+" would shrink the picture.
    const double shorterSide = std::min(outer.width(), outer.height());
    const float zoom = DivideChecked(shorterSide, static_cast<double>(extent) * FUnitToScreen.m[0][0], kContext);
    SetView(MatMultiply(MatScale(Vector2(zoom, zoom)), MatTranslate(Vector2(-u1.x, -u1.y))),
            kContext);
    Redraw();
}

void TQuorvelForm::SetView(const TMatrix3& view, const char* context) {
    // A zoom or pan far beyond float range must not leave infinities behind.
    for (const auto& row : view.m)
        for (float element : row)
            if (!std::isfinite(element))
                throw EQuorvelError(std::string(kOverflowMessage) + " " + context);
    FView = view;
}

void TQuorvelForm::FormMouseWheel(Qt::KeyboardModifiers, int WheelDelta, QPoint) {
    const long double z =
        std::pow(kWheelZoomPerNotch, static_cast<long double>(WheelDelta) / kWheelNotch);
    const double q = static_cast<double>((z - 1.0L) / 2.0L);
    const QSize outer = OuterSize();
    const int32_t left = RoundToInt(-outer.width() * q);
    const int32_t top = RoundToInt(-outer.height() * q);
    ZoomToRect(left, top, left + RoundToInt((2.0 * q + 1.0) * outer.width()),
               top + RoundToInt((2.0 * q + 1.0) * outer.height()));
}

void TQuorvelForm::FormKeyPress(QChar Key) {
    long double margin = 0;
    long double span = 0;
    if (Key == QLatin1Char('+')) {
        margin = kZoomInMargin;
        span = kZoomInSpan;
    } else if (Key == QLatin1Char('-')) {
        margin = kZoomOutMargin;
        span = kZoomOutSpan;
    } else {
        return;
    }
    const QSize outer = OuterSize();
    const int32_t left = RoundLong(margin * outer.width());
    const int32_t top = RoundLong(margin * outer.height());
    ZoomToRect(left, top, left + RoundLong(span * outer.width()),
               top + RoundLong(span * outer.height()));
}

void TQuorvelForm::FormKeyUp(int Key, Qt::KeyboardModifiers) {
    TVector2 d;
    switch (Key) {
    case Qt::Key_Left: d = Vector2(kArrowKeyStep, 0.0f); break;
    case Qt::Key_Up: d = Vector2(0.0f, kArrowKeyStep); break;
    case Qt::Key_Right: d = Vector2(-kArrowKeyStep, 0.0f); break;
    case Qt::Key_Down: d = Vector2(0.0f, -kArrowKeyStep); break;
    default: return;
    }
    SetView(MatMultiply(MatTranslate(d), FView), "while panning");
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
