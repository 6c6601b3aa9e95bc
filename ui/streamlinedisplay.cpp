#include "ui/streamlinedisplay.h"

#include <QPen>
#include <QPoint>

#include <algorithm>
#include <memory>

#include "ui/systemrandom.h"
#include "ui/visform.h"

namespace {

QPoint FramePoint(const TMatrix3& GridToFrame, TVector2 position) {
    const TVector3 p = MatTransform(GridToFrame, Vector3(position.x, position.y, 1.0f));
    return QPoint(RoundToInt(p.x), RoundToInt(p.y));
}

std::size_t ClampedIndex(int64_t value, std::size_t count) {
    if (value < 0) return 0;
    return std::min(static_cast<std::size_t>(value), count - 1);
}

std::unique_ptr<TIntegrator> MakeEngine(uint8_t Kind, const TGridData& Grid, const TDataSet& Data,
                                        TPoint IndexMin, TPoint IndexMax, float Dt, float DSep,
                                        float DTest) {
    if (Kind == kEulerKind)
        return std::make_unique<TEulerIntegrator>(Grid, Data, IndexMin, IndexMax, Dt, DSep, DTest);
    return std::make_unique<TRungeKutta2Integrator>(Grid, Data, IndexMin, IndexMax, Dt, DSep, DTest);
}

}  // namespace

TSeedPoint SeedAtPixel(const TGridData& Grid, const std::vector<int32_t>& Columns,
                       const std::vector<int32_t>& Rows, int64_t X, int64_t Y) {
    TSeedPoint seed{};
    if (Columns.empty() || Rows.empty()) return {-1, -1, {}};
    seed.I = Columns[ClampedIndex(X, Columns.size())];
    seed.J = Rows[ClampedIndex(Y, Rows.size())];
    seed.Pos = GridPoint(Grid, seed.I, seed.J);
    return seed;
}

TSeedPoint RandomSeed(const TGridData& Grid, const TDataSet& Data,
                      const std::vector<int32_t>& Columns, const std::vector<int32_t>& Rows) {
    TSeedPoint seed{-1, -1, {}};
    if (Columns.empty() || Rows.empty()) return seed;
    const auto width = static_cast<int32_t>(Columns.size());
    const auto height = static_cast<int32_t>(Rows.size());
    for (int32_t attempt = 0; attempt < kMaxSeedAttempts; ++attempt) {
        // x is drawn before y, so a fresh run repeats the same seeds.
        const int32_t x = SystemRandom(width);
        const int32_t y = SystemRandom(height);
        seed = SeedAtPixel(Grid, Columns, Rows, x, y);
        const TVector2 velocity = Vector2(DataValue(Grid, Data, seed.I, seed.J, 0),
                                          DataValue(Grid, Data, seed.I, seed.J, 1));
        if (VecLength(velocity) != 0.0) break;
    }
    return seed;
}

void VisibleIndexRange(const TGridData& Grid, const std::vector<int32_t>& Columns,
                       const std::vector<int32_t>& Rows, TPoint& IndexMin, TPoint& IndexMax) {
    if (Columns.empty() || Rows.empty()) {
        IndexMin = MakePoint(0, 0);
        IndexMax = MakePoint(-1, -1);
        return;
    }
    IndexMin = MakePoint(std::max(Columns.front(), 0), std::max(Rows.front(), 0));
    IndexMax = MakePoint(std::min(Columns.back(), Grid.DimX - 1), std::min(Rows.back(), Grid.DimY - 1));
}

void DrawGlyph(QPainter& Canvas, const TMatrix3& GridToFrame, const TStreamSample& A,
               const TStreamSample& B, float GlyphSize) {
    const TVector3 a = MatTransform(GridToFrame, Vector3(A.Pos.x, A.Pos.y, 1.0f));
    const TVector3 b = MatTransform(GridToFrame, Vector3(B.Pos.x, B.Pos.y, 1.0f));
    const QPoint corners[3] = {
        QPoint(RoundToInt(a.x), RoundToInt(a.y)),
        QPoint(RoundToInt(b.x), RoundToInt(b.y)),
        QPoint(RoundToInt(a.x + (static_cast<double>(b.y) - a.y) * GlyphSize),
               RoundToInt(a.y - (static_cast<double>(b.x) - a.x) * GlyphSize))};
    Canvas.drawPolygon(corners, 3);
}

void DrawStreamline(QPainter& Canvas, const TMatrix3& GridToFrame,
                    std::span<const TStreamSample> Samples, bool Glyphs, float GlyphSize) {
    if (Glyphs) {
        // The first segment carries no glyph.
        for (std::size_t m = 1; m + 1 < Samples.size(); ++m)
            DrawGlyph(Canvas, GridToFrame, Samples[m], Samples[m + 1], GlyphSize);
        return;
    }
    if (Samples.size() < 2) return;
    std::vector<QPoint> points;
    points.reserve(Samples.size());
    for (const TStreamSample& sample : Samples) points.push_back(FramePoint(GridToFrame, sample.Pos));
    Canvas.drawPolyline(points.data(), static_cast<int>(points.size()));
}

void TQuorvelForm::DrawStreamlines(QImage& Bitmap, uint8_t Kind, bool UseClickSeed) {
    DrawBackground(Bitmap);
    const TMatrix3 toFrame = GridToFrame();
    std::vector<int32_t> columns(static_cast<std::size_t>(Bitmap.width()));
    std::vector<int32_t> rows(static_cast<std::size_t>(Bitmap.height()));
    MapScreenToGrid(MatInverse(toFrame), columns, rows);

    const int factor = SuperSampleFactor();
    const TSeedPoint seed =
        UseClickSeed ? SeedAtPixel(FGrid, columns, rows, static_cast<int64_t>(factor) * FSeedX,
                                   static_cast<int64_t>(factor) * FSeedY)
                     : RandomSeed(FGrid, FData, columns, rows);
    TPoint indexMin, indexMax;
    VisibleIndexRange(FGrid, columns, rows, indexMin, indexMax);
    const std::unique_ptr<TIntegrator> engine =
        MakeEngine(Kind, FGrid, FData, indexMin, indexMax, FDt, FDSep, FDTest);
    engine->ComputeStreamlines(seed);

    QPainter canvas(&Bitmap);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const QColor colour = ColorToQColor(FStreamlineColor);
    // Lines of k frame pixels keep about one window pixel after the reduction.
    canvas.setPen(QPen(colour, factor, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    canvas.setBrush(colour);
    const bool glyphs = GlyphMapping1->isChecked();
    for (std::size_t n = 0; n < engine->StreamlineCount(); ++n)
        DrawStreamline(canvas, toFrame, engine->Streamline(n), glyphs, FGlyphSize);
}
