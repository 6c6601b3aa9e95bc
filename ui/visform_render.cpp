// Frame composition: the grid index maps, the background, the data grid and
// the arrow plot, each drawn into a Format_BGR888 frame from the window state.

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "geometry/floatops.h"
#include "ui/frame.h"
#include "ui/visform.h"

namespace {

constexpr float kFixedArrowFraction = 0.8f;
constexpr double kVariableArrowSpan = 0.85;
constexpr double kVariableArrowMinimum = 0.15;
constexpr int kArrowPenDivisor = 10;
constexpr int kNoColumn = std::numeric_limits<int32_t>::min();

// Fills map with the grid line index of every pixel position along one axis.
// targetOf(n) is the grid coordinate of pixel n, lineOf(k) that of grid line k;
// lines are scanned forward only, so the whole map costs one pass over the
// pixels and one over the lines.
template <typename TTarget, typename TLine>
void ScanGridLines(std::vector<int32_t>& map, int32_t dim, TTarget targetOf, TLine lineOf) {
    int32_t index = 0;
    for (std::size_t n = 0; n < map.size(); ++n) {
        const float target = targetOf(static_cast<int32_t>(n));
        while (!(lineOf(index) >= target) && index < dim) ++index;
        if (index < dim) --index;
        map[n] = index;
        if (index < 0) index = 0;
    }
}

// One background colour as frame bytes, blended from two colours by g.
uint32_t Blend(uint32_t from, uint32_t to, float g) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double a = (from >> shift) & 0xFF;
        const double b = (to >> shift) & 0xFF;
        const double mixed = (1.0 - static_cast<double>(g)) * a + static_cast<double>(g) * b;
        result |= static_cast<uint32_t>(RoundToInt(mixed) & 0xFF) << shift;
    }
    return result;
}

// The arrow's share of the area edge, growing with the speed from 0.15 to 1.
float VariableArrowFraction(TVector2 v, float maxMagnitude) {
    constexpr const char* kContext = "in the variable arrow length";
    if (maxMagnitude == 0.0f) DivideChecked(VecLength(v), 0.0, kContext);  // raises
    return StoreFloat(VecLength(v) / maxMagnitude * kVariableArrowSpan + kVariableArrowMinimum,
                      kContext);
}

constexpr uint32_t kGreyBGR = kNoDataGrey | (kNoDataGrey << 8) | (kNoDataGrey << 16);
constexpr uint32_t kWhiteBGR = 0xFFFFFF;
constexpr std::size_t kBackgroundField = 3;  // the first additional field

// The background's colour scale: the field's minimum shows the low colour,
// 0 the medium colour and the maximum the high colour (frame byte order).
struct TBackgroundScale {
    uint32_t Low, Medium, High;
    bool Coloured;  // Enable checked and a field to colour
    float MinValue, MaxValue;

    // The colour of the pixels whose base grid point holds record.
    uint32_t ColourOf(const float* record) const {
        const float vx = record[0];
        const float vy = record[1];
        if (vx == 0.0f || vy == 0.0f) return kGreyBGR;
        if (!Coloured) return kWhiteBGR;
        constexpr const char* kContext = "in the background scale";
        const float v = record[kBackgroundField];
        if (v >= 0.0f) {
            // A field that is nowhere positive shows its zeros in the medium colour.
            if (MaxValue == 0.0f && v == 0.0f) return Medium;
            return Blend(Medium, High, DivideChecked(v, MaxValue, kContext));
        }
        return Blend(Low, Medium,
                     DivideChecked(static_cast<double>(v) - MinValue, 0.0 - MinValue, kContext));
    }
};

// The records of the first layer of a timestep, found by grid index.
struct TRecordTable {
    const float* Values;
    std::size_t Length;
    std::size_t Stride;
    int32_t DimX, DimY;
    std::size_t Needed;  // leading values of a record that must be present

    // The record of grid point (i, j), or nullptr outside the grid or the array.
    const float* At(int32_t i, int32_t j) const {
        if (i < 0 || i >= DimX || j < 0 || j >= DimY) return nullptr;
        const std::size_t first =
            (static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * static_cast<std::size_t>(DimX)) *
            Stride;
        return first + Needed <= Length ? Values + first : nullptr;
    }
};

// One frame row of grid row j. Neighbouring columns mostly share a grid
// column, so a colour is worked out once per change of the column entry.
void PaintBackgroundRow(uchar* line, const std::vector<int32_t>& columns, int32_t j,
                        const TRecordTable& records, const TBackgroundScale& scale) {
    int32_t lastColumn = kNoColumn;
    uint32_t colour = kGreyBGR;
    const int width = static_cast<int>(columns.size());
    for (int c = 0; c < width; ++c) {
        const int32_t i = columns[static_cast<std::size_t>(c)];
        if (i != lastColumn) {
            lastColumn = i;
            const float* record = records.At(i, j);
            colour = record != nullptr ? scale.ColourOf(record) : kGreyBGR;
        }
        PutPixel(line, c, colour);
    }
}

}  // namespace

void TQuorvelForm::MapScreenToGrid(const TMatrix3& Inverse, std::vector<int32_t>& Columns,
                                   std::vector<int32_t>& Rows) const {
    ScanGridLines(
        Rows, FGrid.DimY,
        [&](int32_t r) { return MatTransform(Inverse, Vector3(0.0f, static_cast<float>(r), 1.0f)).y; },
        [&](int32_t j) { return GridPoint(FGrid, 0, j).y; });
    ScanGridLines(
        Columns, FGrid.DimX,
        [&](int32_t c) { return MatTransform(Inverse, Vector3(static_cast<float>(c), 0.0f, 1.0f)).x; },
        [&](int32_t i) { return GridPoint(FGrid, i, 0).x; });
}

void TQuorvelForm::DrawBackground(QImage& Bitmap) {
    const int width = Bitmap.width();
    const int height = Bitmap.height();
    std::vector<int32_t> columns(static_cast<std::size_t>(width));
    std::vector<int32_t> rows(static_cast<std::size_t>(height));
    MapScreenToGrid(MatInverse(GridToFrame()), columns, rows);

    // Without an additional field there is nothing to colour: the inside stays white.
    const TBackgroundScale scale{ColorToBGR(FLowColor),
                                 ColorToBGR(FMediumColor),
                                 ColorToBGR(FHighColor),
                                 Enable1->isChecked() && FGrid.AdditionalFields >= 1,
                                 FMinValue[kBackgroundField],
                                 FMaxValue[kBackgroundField]};
    const TRecordTable records{FData.Values(), FData.Length(),
                               static_cast<std::size_t>(RecordStride(FGrid)), FGrid.DimX,
                               FGrid.DimY, scale.Coloured ? kBackgroundField + 1u : 2u};
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kFrameBytesPerPixel;
    for (int r = 0; r < height; ++r) {
        uchar* line = Bitmap.scanLine(r);
        if (r > 0 && rows[r] == rows[r - 1])
            std::memcpy(line, Bitmap.constScanLine(r - 1), rowBytes);  // same grid row
        else
            PaintBackgroundRow(line, columns, rows[r], records, scale);
    }
}

void TQuorvelForm::DrawDataGrid(QImage& Bitmap) {
    const TMatrix3 toFrame = GridToFrame();
    const int width = Bitmap.width();
    const int height = Bitmap.height();
    const std::size_t count = std::min(
        FGrid.PointCount(), static_cast<std::size_t>(std::max(FGrid.DimX, 0)) *
                                static_cast<std::size_t>(std::max(FGrid.DimY, 0)) *
                                static_cast<std::size_t>(std::max(FGrid.DimZ, 0)));
    const TVector3* points = FGrid.PointData();
    constexpr uint32_t kBlackBGR = 0;
    for (std::size_t n = 0; n < count; ++n) {
        const TVector3 q = MatTransform(toFrame, Vector3(points[n].x, points[n].y, 1.0f));
        const int32_t x = RoundToInt(q.x);
        const int32_t y = RoundToInt(q.y);
        if (y >= 0 && y < height && x >= 0 && x < width) PutPixel(Bitmap.scanLine(y), x, kBlackBGR);
    }
}

void TQuorvelForm::DrawArrowPlot(QImage& Bitmap, int32_t AreaSize) {
    DrawBackground(Bitmap);
    const int64_t side =
        static_cast<int64_t>(RoundToInt(FSuperSample.m[0][0])) * static_cast<int64_t>(AreaSize);
    if (side < 1) return;  // no tiling without a positive area edge
    const int width = Bitmap.width();
    const int height = Bitmap.height();
    std::vector<int32_t> columns(static_cast<std::size_t>(width));
    std::vector<int32_t> rows(static_cast<std::size_t>(height));
    MapScreenToGrid(MatInverse(GridToFrame()), columns, rows);

    QPainter canvas(&Bitmap);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const bool variable = VariableArrowLength1->isChecked();
    for (int64_t top = 0; top < height; top += side) {
        const int64_t y = top + side / 2;
        // An area whose centre falls below the frame would be drawn outside it.
        if (y >= height) break;
        for (int64_t left = 0; left < width; left += side) {
            const int64_t x = left + side / 2;
            if (x >= width) break;
            const int32_t i = columns[static_cast<std::size_t>(x)];
            const int32_t j = rows[static_cast<std::size_t>(y)];
            const TVector2 v = Vector2(DataValue(FGrid, FData, i, j, 0),
                                       DataValue(FGrid, FData, i, j, 1));
            if (v.x == 0.0f || v.y == 0.0f) continue;
            const float fraction = variable ? VariableArrowFraction(v, FMaxMagnitude)
                                            : kFixedArrowFraction;
            DrawArrow(canvas, MakePoint(static_cast<int32_t>(x), static_cast<int32_t>(y)), v,
                      StoreFloat(static_cast<double>(side) * fraction, "in the arrow length"));
        }
    }
}

void TQuorvelForm::DrawArrow(QPainter& Canvas, TPoint Position, TVector2 V, float Length) {
    const float length = static_cast<float>(RoundToInt(Length));
    const TVector2 half = VecScale(VecNormalize(V), length / 2.0f);
    const QColor colour = ColorToQColor(FArrowColor);
    const double px = Position.x;
    const double py = Position.y;

    // Width 0 is Qt's thinnest (cosmetic) line. Flat caps end the shaft at its end points.
    QPen shaftPen(colour, RoundToInt(length / static_cast<double>(kArrowPenDivisor)),
                  Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    Canvas.setPen(shaftPen);
    Canvas.setBrush(colour);
    Canvas.drawLine(QPoint(RoundToInt(px - half.x), RoundToInt(py - half.y)),
                    QPoint(RoundToInt(px + half.x), RoundToInt(py + half.y)));

    QPen outline(colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    Canvas.setPen(outline);
    const TVector2 q = VecScale(VecNormalize(half), length / 4.0f);
    const TVector2 base = VecSub(half, q);
    const TVector2 tip = VecAdd(base, q);
    const TVector2 corner1 = VecAdd(base, Vector2(-q.y, q.x));
    const TVector2 corner2 = VecAdd(base, Vector2(q.y, -q.x));
    // The offsets are rounded before the centre is added.
    auto at = [&](TVector2 offset) {
        return QPoint(RoundToInt(offset.x) + Position.x, RoundToInt(offset.y) + Position.y);
    };
    const QPoint head[3] = {at(tip), at(corner1), at(corner2)};
    Canvas.drawPolygon(head, 3);
}

TDisplayMode TQuorvelForm::DisplayMode() const {
    if (ArrowPlot1->isChecked()) return TDisplayMode::ArrowPlot;
    if (EulerIntegration1->isChecked()) return TDisplayMode::Euler;
    if (RungeKuttaIntegration1->isChecked()) return TDisplayMode::RungeKutta;
    return TDisplayMode::DataGrid;
}

QImage TQuorvelForm::ComposeRawFrame(bool useClickSeed) {
    const int factor = SuperSampleFactor();
    const QSize outer = OuterSize();
    QImage frame = NewFrame(QSize(std::max(outer.width(), 0) * factor,
                                  std::max(outer.height(), 0) * factor));
    // Without a grid the transforms are not set up: the frame stays white.
    if (!FGridSet || frame.isNull()) return frame;
    if (useClickSeed) {
        if (EulerIntegration1->isChecked()) DrawStreamlines(frame, kEulerKind, true);
        if (RungeKuttaIntegration1->isChecked()) DrawStreamlines(frame, kRungeKuttaKind, true);
        return frame;
    }
    switch (DisplayMode()) {
    case TDisplayMode::DataGrid:
        DrawDataGrid(frame);
        break;
    case TDisplayMode::ArrowPlot:
        DrawArrowPlot(frame, RoundToInt(FArrowAreaSize));
        break;
    case TDisplayMode::Euler:
        DrawStreamlines(frame, kEulerKind, false);
        break;
    case TDisplayMode::RungeKutta:
        DrawStreamlines(frame, kRungeKuttaKind, false);
        break;
    }
    return frame;
}

QImage TQuorvelForm::ComposeFrame(bool useClickSeed) {
    QImage raw = ComposeRawFrame(useClickSeed);
    if (SuperSampleFactor() == 2) return ReduceFrame2x2(raw);
    return raw;
}
