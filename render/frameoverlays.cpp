#include "render/frameoverlays.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/floatops.h"
#include "render/colours.h"
#include "render/frame.h"
#include "view/scaleticks.h"

namespace {

// Sizes in window pixels; a supersampled frame draws them k times as large.
constexpr int kBarWidth = 150;
constexpr int kWidestTitledBar = 300;  // a longer title is cut short
constexpr int kBarHeight = 10;
constexpr int kPadding = 5;
constexpr int kMargin = 6;  // between a panel and the visible part's edge
constexpr int kTextPixels = 11;
constexpr int kTextGap = 2;
constexpr int kTickLength = 3;
constexpr int kMostTicks = 5;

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

int TextLineHeight() { return QFontMetrics(OverlayFont(1)).height(); }

// The bar's title, when it has one (see TFrameRequest::ScaleTitle).
QString BarTitle(const TFrameRequest& request) {
    if (!request.ScaleTitle.empty()) return QString::fromStdString(request.ScaleTitle);
    if (request.Settings.ColourMap == TColourMap::Blend) return {};
    return QString::fromStdString(BackgroundFieldName(request.Settings.BackgroundField));
}

// A table map's bar is linear: its numbers are round ticks under it.
bool Ticked(const TFrameRequest& request) { return request.Settings.ColourMap != TColourMap::Blend; }

// Above the bar: the title's line, when it has one.
int TitleHeight(const TFrameRequest& request) {
    return BarTitle(request).isEmpty() ? 0 : TextLineHeight() + kTextGap;
}

// A titled bar is as wide as its title, within limits.
int BarWidth(const TFrameRequest& request) {
    const QString title = BarTitle(request);
    if (title.isEmpty()) return kBarWidth;
    // The padding on the right too: a title exactly as wide as the bar would be cut short.
    return std::clamp(QFontMetrics(OverlayFont(1)).horizontalAdvance(title) + kPadding, kBarWidth, kWidestTitledBar);
}

QRect Scaled(const QRect& rect, int factor) {
    return QRect(rect.left() * factor, rect.top() * factor, rect.width() * factor,
                 rect.height() * factor);
}

// The part of the grid's bounding box in sight, in frame pixels.
QRect VisibleGridBox(const TFrameRequest& request) {
    const TGridBounds bounds = request.View.Bounds();
    const TVector2 a = request.View.GridToFramePixel(Vector2(bounds.MinX, bounds.MinY));
    const TVector2 b = request.View.GridToFramePixel(Vector2(bounds.MaxX, bounds.MaxY));
    const QRect box(QPoint(RoundToInt(std::min(a.x, b.x)), RoundToInt(std::min(a.y, b.y))),
                    QPoint(RoundToInt(std::max(a.x, b.x)), RoundToInt(std::max(a.y, b.y))));
    return box.intersected(Scaled(VisibleRect(request), request.SuperSampleFactor));
}

// The same in window pixels.
QRect VisibleGridBoxInWindow(const TFrameRequest& request) {
    const QRect box = VisibleGridBox(request);
    const int k = std::max(request.SuperSampleFactor, 1);
    return QRect(QPoint(box.left() / k, box.top() / k), QPoint(box.right() / k, box.bottom() / k));
}

// The panel around the bar and its numbers, in window pixels: in the first
// corner of the visible part (bottom right, top right, bottom left when no
// stamp is there, top left under a window's "Legend") where it covers none
// of the grid, else bottom right.
QRect BarPanel(const TFrameRequest& request) {
    const QRect visible = VisibleRect(request);
    const int width = BarWidth(request) + 2 * kPadding;
    const int height = TitleHeight(request) + kBarHeight + (Ticked(request) ? kTickLength : 0) + kTextGap +
                       TextLineHeight() + 2 * kPadding;
    const int left = kMargin;
    const int right = visible.right() + 1 - kMargin - width;
    const int top = kMargin;
    const int bottom = visible.bottom() + 1 - kMargin - height;
    const QRect bottomRight(right, bottom, width, height);
    if (!request.GridSet) return bottomRight;
    const QRect grid = VisibleGridBoxInWindow(request);
    std::vector<QRect> corners{bottomRight, QRect(right, top, width, height)};
    if (request.Stamp.empty()) corners.emplace_back(left, bottom, width, height);
    corners.emplace_back(left, top, width, height);
    for (const QRect& corner : corners)
        if (!corner.intersects(grid)) return corner;
    return bottomRight;
}

void FillPanel(QPainter& canvas, const QRect& panel) {
    canvas.setPen(QPen(QColor(0, 0, 0), 0));
    canvas.setBrush(QColor(255, 255, 255));
    canvas.drawRect(panel.adjusted(0, 0, -1, -1));
}

QString Text(float value) { return QString::fromStdString(ScaleNumberText(value)); }

}  // namespace

void LoadOverlayFont() { (void)TextLineHeight(); }

QRect ColourBarRect(const TFrameRequest& request) {
    const QRect panel = BarPanel(request);
    return QRect(panel.left() + kPadding, panel.top() + kPadding + TitleHeight(request), BarWidth(request),
                 kBarHeight);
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

namespace {

void PutBarColumn(QImage& frame, const QRect& bar, int x, uint32_t colour) {
    const int column = bar.left() + x;
    if (column < 0 || column >= frame.width()) return;
    for (int y = std::max(bar.top(), 0); y <= bar.bottom() && y < frame.height(); ++y)
        PutPixel(frame.scanLine(y), column, colour);
}

// Black antialiased text in the overlay font of a frame k times as large.
void SetUpText(QPainter& canvas, int k) {
    canvas.setRenderHint(QPainter::TextAntialiasing, true);
    canvas.setFont(OverlayFont(k));
    canvas.setPen(QColor(0, 0, 0));
}

// The colours of the blend's bar: the negative half from the low to the
// medium colour, the positive half from the medium to the high colour, each
// half that the range has taking its share of the bar's width.
void PaintBlendColumns(QImage& frame, const QRect& bar, const TFrameSettings& settings, TValueRange range) {
    const uint32_t low = ColorToBGR(settings.LowColor);
    const uint32_t medium = ColorToBGR(settings.MediumColor);
    const uint32_t high = ColorToBGR(settings.HighColor);
    const bool negative = range.Min < 0.0f;
    const bool positive = range.Max > 0.0f;
    const int zeroAt = negative && positive ? bar.width() / 2 : (negative ? bar.width() : 0);
    const int last = std::max(bar.width() - 1, 1);
    for (int x = 0; x < bar.width(); ++x) {
        uint32_t colour = medium;
        if (x < zeroAt)
            colour = BlendBGR(low, medium, static_cast<float>(x) / std::max(zeroAt - 1, 1));
        else if (positive)
            colour = BlendBGR(medium, high,
                              static_cast<float>(x - zeroAt) / std::max(last - zeroAt, 1));
        PutBarColumn(frame, bar, x, colour);
    }
}

// The blend's bar, numbered at its minimum, 0 and its maximum.
void DrawBlendBar(QImage& frame, const QRect& bar, const TFrameRequest& request, TValueRange range) {
    const TFrameSettings& settings = request.Settings;
    PaintBlendColumns(frame, bar, settings, range);
    const bool negative = range.Min < 0.0f;
    const bool positive = range.Max > 0.0f;
    const int k = request.SuperSampleFactor;
    QPainter canvas(&frame);
    SetUpText(canvas, k);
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

// A colour map's bar, linear from span's minimum at its left to its
// maximum at its right, with ticks at round numbers under it.
void DrawMapBar(QImage& frame, const QRect& bar, const TFrameRequest& request, TValueRange span) {
    const TColourMap map = request.Settings.ColourMap;
    const int last = std::max(bar.width() - 1, 1);
    for (int x = 0; x < bar.width(); ++x)
        PutBarColumn(frame, bar, x, ColourMapBGR(map, static_cast<float>(x) / static_cast<float>(last)));

    const int k = request.SuperSampleFactor;
    QPainter canvas(&frame);
    SetUpText(canvas, k);
    canvas.setPen(QPen(QColor(0, 0, 0), k));  // the ticks are k frame pixels wide
    const QFontMetrics metrics(OverlayFont(k));
    const int textTop = bar.bottom() + 1 + (kTickLength + kTextGap) * k;
    const std::vector<double> ticks = RoundTicks(span, kMostTicks);
    const double step = TickStep(ticks);
    if (ticks.empty()) {  // a span of one value
        canvas.drawText(QRect(bar.left(), textTop, bar.width(), metrics.height()), Qt::AlignCenter, Text(span.Min));
        return;
    }
    const double width = static_cast<double>(span.Max) - span.Min;
    for (const double tick : ticks) {
        const int x = bar.left() + RoundToInt((tick - span.Min) / width * last);
        canvas.drawLine(QPoint(x, bar.bottom() + 1), QPoint(x, bar.bottom() + kTickLength * k));
        const QString label = QString::fromStdString(TickText(tick, step));
        const int labelWidth = metrics.horizontalAdvance(label);
        // Labels at the ends stay over the bar's width.
        const int left = std::clamp(x - labelWidth / 2, bar.left(), bar.right() + 1 - labelWidth);
        canvas.drawText(QRect(left, textTop, labelWidth, metrics.height()), Qt::AlignCenter, label);
    }
}

}  // namespace

void DrawColourBar(QImage& frame, const TFrameRequest& request, TValueRange range) {
    const int k = request.SuperSampleFactor;
    const QRect bar = Scaled(ColourBarRect(request), k);
    {
        QPainter canvas(&frame);
        FillPanel(canvas, Scaled(BarPanel(request), k));
        const QString title = BarTitle(request);
        if (!title.isEmpty()) {
            SetUpText(canvas, k);
            const QFontMetrics metrics(OverlayFont(k));
            const QRect line(bar.left(), bar.top() - TitleHeight(request) * k, bar.width(), metrics.height());
            canvas.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                            metrics.elidedText(title, Qt::ElideRight, bar.width()));
        }
    }
    if (Ticked(request))
        DrawMapBar(frame, bar, request, range);
    else
        DrawBlendBar(frame, bar, request, range);
}

namespace {

// text centred on a white panel, both in window pixels of a frame k times as large.
void DrawTextPanel(QImage& frame, int k, const QRect& panel, const QString& text) {
    QPainter canvas(&frame);
    FillPanel(canvas, Scaled(panel, k));
    SetUpText(canvas, k);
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

namespace {

constexpr int kMostAxisTicks = 6;
constexpr int kAxisTickLength = 5;
constexpr int kLabelPadding = 1;
// The room a label of x takes along the axis, in text line heights.
constexpr int kLineHeightsAcrossXLabel = 5;

void DrawLabel(QPainter& canvas, const QRect& place, const QString& text) {
    canvas.fillRect(place, QColor(255, 255, 255));
    canvas.drawText(place, Qt::AlignCenter, text);
}

// The labels of both axes: one that would cover a label drawn before is left out.
class TAxisLabels {
public:
    explicit TAxisLabels(QPainter& canvas) : FCanvas(canvas) {}
    void Place(const QRect& rect, const QString& text) {
        if (std::any_of(FPlaced.begin(), FPlaced.end(), [&](const QRect& other) { return other.intersects(rect); }))
            return;
        FPlaced.push_back(rect);
        DrawLabel(FCanvas, rect, text);
    }

private:
    QPainter& FCanvas;
    std::vector<QRect> FPlaced;  // in frame pixels, in the order drawn
};

// Where the axes go: the visible grid box in frame pixels, the grid
// coordinates it spans, and the tick's and the labels' sizes in frame pixels.
struct TAxisLayout {
    QRect Box;
    TValueRange Xs, Ys;
    int Tick, Pad, Line;
    const QFontMetrics& Metrics;
};

// The ticks of y along the left edge, each label to the right of its tick.
void DrawYTicks(QPainter& canvas, TAxisLabels& labels, const TFrameRequest& request, const TAxisLayout& axes,
                const std::vector<double>& ticks) {
    const QRect& box = axes.Box;
    const int k = request.SuperSampleFactor;
    for (const double y : ticks) {
        const int at = RoundToInt(request.View.GridToFramePixel(Vector2(axes.Xs.Min, static_cast<float>(y))).y);
        canvas.drawLine(QPoint(box.left(), at), QPoint(box.left() + axes.Tick, at));
        const QString text = QString::fromStdString(AxisTickText(y, TickStep(ticks), false, request.Geographic));
        const int top = std::clamp(at - axes.Metrics.height() / 2, box.top() + k, box.bottom() - axes.Metrics.height());
        labels.Place(QRect(box.left() + axes.Tick + axes.Pad, top, axes.Metrics.horizontalAdvance(text) + 2 * axes.Pad,
                           axes.Line),
                     text);
    }
}

// The ticks of x along the lower edge, each label above its tick.
void DrawXTicks(QPainter& canvas, TAxisLabels& labels, const TFrameRequest& request, const TAxisLayout& axes,
                const std::vector<double>& ticks) {
    const QRect& box = axes.Box;
    const int k = request.SuperSampleFactor;
    for (const double x : ticks) {
        const int at = RoundToInt(request.View.GridToFramePixel(Vector2(static_cast<float>(x), axes.Ys.Min)).x);
        canvas.drawLine(QPoint(at, box.bottom()), QPoint(at, box.bottom() - axes.Tick));
        const QString text = QString::fromStdString(AxisTickText(x, TickStep(ticks), true, request.Geographic));
        const int width = axes.Metrics.horizontalAdvance(text) + 2 * axes.Pad;
        const int left = std::clamp(at - width / 2, box.left() + k, box.right() - width);
        labels.Place(QRect(left, box.bottom() - axes.Tick - axes.Line - axes.Pad, width, axes.Line), text);
    }
}

}  // namespace

std::string AxisTickText(double value, double step, bool alongX, bool geographic) {
    if (!geographic) return TickText(value, step);
    const char* suffix = alongX ? (value < 0.0 ? "\u00B0W" : "\u00B0E") : (value < 0.0 ? "\u00B0S" : "\u00B0N");
    return TickText(std::fabs(value), step) + suffix;
}

void DrawAxes(QImage& frame, const TFrameRequest& request) {
    const QRect box = VisibleGridBox(request);
    if (box.width() < 2 || box.height() < 2) return;
    const int k = request.SuperSampleFactor;
    const TMatrix3 toGrid = request.View.FrameToGrid();
    const TVector3 corner1 = MatTransform(toGrid, Vector3(box.left(), box.top(), 1.0f));
    const TVector3 corner2 = MatTransform(toGrid, Vector3(box.right(), box.bottom(), 1.0f));
    const TValueRange xs{std::min(corner1.x, corner2.x), std::max(corner1.x, corner2.x)};
    const TValueRange ys{std::min(corner1.y, corner2.y), std::max(corner1.y, corner2.y)};

    QPainter canvas(&frame);
    SetUpText(canvas, k);
    const QFontMetrics metrics(OverlayFont(k));
    canvas.setPen(QPen(QColor(0, 0, 0), k));  // the outline and the ticks are k frame pixels wide
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(box.adjusted(0, 0, -1, -1));  // the outline on the box's own edge pixels
    const TAxisLayout axes{box, xs, ys, kAxisTickLength * k, kLabelPadding * k, metrics.height(), metrics};
    // As many ticks as their labels have room for; the labels of y first.
    const std::vector<double> yTicks = RoundTicks(ys, std::clamp(box.height() / (2 * axes.Line), 2, kMostAxisTicks));
    const std::vector<double> xTicks =
        RoundTicks(xs, std::clamp(box.width() / (kLineHeightsAcrossXLabel * axes.Line), 2, kMostAxisTicks));
    TAxisLabels labels(canvas);
    DrawYTicks(canvas, labels, request, axes, yTicks);
    DrawXTicks(canvas, labels, request, axes, xTicks);
}
