#include "ui/frameoverlays.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>

#include "ui/frame.h"
#include "ui/framerenderer.h"

namespace {

// Sizes in window pixels; a supersampled frame draws them k times as large.
constexpr int kBarWidth = 150;
constexpr int kBarHeight = 10;
constexpr int kPadding = 5;
constexpr int kMargin = 6;  // between a panel and the visible part's edge
constexpr int kTextPixels = 11;
constexpr int kTextGap = 2;

// A visible size of 0 or less means the whole view, and a larger one is cut to the view: 500
// visible of a 400 wide view gives 400.
QRect VisibleRect(const TFrameRequest& request) {
    const int width = request.VisibleWidth > 0 ? std::min(request.VisibleWidth, request.View.FWidth)
                                               : request.View.FWidth;
    const int height = request.VisibleHeight > 0
                           ? std::min(request.VisibleHeight, request.View.FHeight)
                           : request.View.FHeight;
    return QRect(0, 0, std::max(width, 0), std::max(height, 0));
}

QFont OverlayFont(int factor) {
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(kTextPixels * factor);
    return font;
}

// Measured at factor 1 because the panel layout is in window pixels.
int TextLineHeight() { return QFontMetrics(OverlayFont(1)).height(); }

// The panel around the bar and its numbers, in window pixels.
QRect BarPanel(const TFrameRequest& request) {
    const QRect visible = VisibleRect(request);
    const int width = kBarWidth + 2 * kPadding;
    const int height = kBarHeight + kTextGap + TextLineHeight() + 2 * kPadding;
    // QRect's right() is left + width - 1, hence the + 1. In a visible width of 800 the 160 wide
    // panel starts at 800 - 6 - 160 = 634 and ends at 793, leaving 6 columns free.
    return QRect(visible.right() + 1 - kMargin - width, visible.bottom() + 1 - kMargin - height,
                 width, height);
}

// Scales width and height, not right() and bottom(), which lie one pixel short of the edge and
// would lose pixels when multiplied.
QRect Scaled(const QRect& rect, int factor) {
    return QRect(rect.left() * factor, rect.top() * factor, rect.width() * factor,
                 rect.height() * factor);
}

void FillPanel(QPainter& canvas, const QRect& panel) {
    canvas.setPen(QPen(QColor(0, 0, 0), 0));
    canvas.setBrush(QColor(255, 255, 255));
    // The outline pen makes drawRect cover one pixel more than the rectangle's width and height,
    // so both shrink by one to stay inside the panel.
    canvas.drawRect(panel.adjusted(0, 0, -1, -1));
}

QString Text(float value) { return QString::fromStdString(ScaleNumberText(value)); }

}  // namespace

QRect ColourBarRect(const TFrameRequest& request) {
    const QRect panel = BarPanel(request);
    return QRect(panel.left() + kPadding, panel.top() + kPadding, kBarWidth, kBarHeight);
}

QRect StampRect(const TFrameRequest& request) {
    if (request.Stamp.empty()) return {};
    const QRect visible = VisibleRect(request);
    const int textWidth =
        QFontMetrics(OverlayFont(1)).horizontalAdvance(QString::fromStdString(request.Stamp));
    const int height = TextLineHeight() + 2 * kPadding;
    return QRect(kMargin, visible.bottom() + 1 - kMargin - height, textWidth + 2 * kPadding,
                 height);
}

void DrawColourBar(QImage& frame, const TFrameRequest& request, TValueRange range) {
    const int k = request.SuperSampleFactor;
    const QRect bar = Scaled(ColourBarRect(request), k);
    const TFrameSettings& settings = request.Settings;
    const uint32_t low = ColorToBGR(settings.LowColor);
    const uint32_t medium = ColorToBGR(settings.MediumColor);
    const uint32_t high = ColorToBGR(settings.HighColor);
    const bool negative = range.Min < 0.0f;
    const bool positive = range.Max > 0.0f;
    // Each half that the range has takes its share of the bar's width.
    const int zeroAt = negative && positive ? bar.width() / 2 : (negative ? bar.width() : 0);

    QPainter canvas(&frame);
    FillPanel(canvas, Scaled(BarPanel(request), k));
    canvas.end();
    const int last = std::max(bar.width() - 1, 1);
    for (int x = 0; x < bar.width(); ++x) {
        uint32_t colour = medium;
        if (x < zeroAt)
            colour = BlendBGR(low, medium, static_cast<float>(x) / std::max(zeroAt - 1, 1));
        else if (positive)
            colour = BlendBGR(medium, high,
                              static_cast<float>(x - zeroAt) / std::max(last - zeroAt, 1));
        for (int y = bar.top(); y <= bar.bottom(); ++y) {
            if (y >= 0 && y < frame.height() && bar.left() + x >= 0 &&
                bar.left() + x < frame.width())
                PutPixel(frame.scanLine(y), bar.left() + x, colour);
        }
    }

    canvas.begin(&frame);
    canvas.setRenderHint(QPainter::TextAntialiasing, true);
    canvas.setFont(OverlayFont(k));
    canvas.setPen(QColor(0, 0, 0));
    const QRect text(bar.left(), bar.bottom() + 1 + kTextGap * k, bar.width(),
                     QFontMetrics(OverlayFont(k)).height());
    if (negative) canvas.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, Text(range.Min));
    if (positive) canvas.drawText(text, Qt::AlignRight | Qt::AlignVCenter, Text(range.Max));
    const Qt::Alignment zeroAlign = !negative ? Qt::AlignLeft
                                    : !positive ? Qt::AlignRight
                                                : Qt::AlignHCenter;
    canvas.drawText(text, zeroAlign | Qt::AlignVCenter, QStringLiteral("0"));
    // The speed has no sign: the middle of the line, free of numbers, names it.
    if (settings.BackgroundField == kSpeedField)
        canvas.drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
                        QString::fromStdString(BackgroundFieldName(kSpeedField)));
}

namespace {

// text centred on a white panel, both in window pixels of a frame k times as large.
void DrawTextPanel(QImage& frame, int k, const QRect& panel, const QString& text) {
    QPainter canvas(&frame);
    FillPanel(canvas, Scaled(panel, k));
    canvas.setRenderHint(QPainter::TextAntialiasing, true);
    canvas.setFont(OverlayFont(k));
    canvas.setPen(QColor(0, 0, 0));
    canvas.drawText(Scaled(panel, k), Qt::AlignCenter, text);
}

}  // namespace

void DrawStamp(QImage& frame, const TFrameRequest& request) {
    DrawTextPanel(frame, request.SuperSampleFactor, StampRect(request), QString::fromStdString(request.Stamp));
}

QRect NoticeRect(const TFrameRequest& request, const QString& text) {
    const QRect visible = VisibleRect(request);
    const int width = QFontMetrics(OverlayFont(1)).horizontalAdvance(text) + 2 * kPadding;
    const int height = TextLineHeight() + 2 * kPadding;
    return QRect(visible.center().x() - width / 2, visible.center().y() - height / 2, width, height);
}

void DrawNotice(QImage& frame, const TFrameRequest& request, const QString& text) {
    DrawTextPanel(frame, request.SuperSampleFactor, NoticeRect(request, text), text);
}
