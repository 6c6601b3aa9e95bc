#include "render/streamlinedisplay.h"

#include <QPen>
#include <QPoint>

#include <algorithm>
#include <array>
#include <limits>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "geometry/floatops.h"
#include "render/frame.h"

namespace {

// Limits of the direct drawing of wide polylines (see DrawWideStreamline).
constexpr int64_t kLargestDirectSegment = 64;
constexpr int64_t kDirectMargin = 1024;
// As a fraction of the squared half width: twice QPainter's own deviation.
constexpr double kEdgeClearance = 0.045;

QPoint FramePoint(const TMatrix3& GridToFrame, TVector2 position) {
    const TVector3 p = MatTransform(GridToFrame, Vector3(position.x, position.y, 1.0f));
    return QPoint(RoundToInt(p.x), RoundToInt(p.y));
}

std::size_t ClampedIndex(int64_t value, std::size_t count) {
    if (value < 0) return 0;
    return std::min(static_cast<std::size_t>(value), count - 1);
}

// In doubled coordinates (pixel centres at odd values) a pixel centre's
// distance to the line through two frame points a step (dx, dy) apart is
// |m| / sqrt(4 L) with L = dx^2 + dy^2 reduced to coprime (dx, dy), where m
// runs over every integer of the parity of dx + dy. Its square, as a
// fraction of the squared half width (1), is m^2 / 4L: the direction keeps
// clear of the edge when no such m^2 lies within kEdgeClearance of 4L.
bool KeepsClearOfTheEdge(int64_t dx, int64_t dy) {
    dx = std::abs(dx);
    dy = std::abs(dy);
    const int64_t divisor = std::gcd(dx, dy);
    if (divisor == 0) return true;  // no line: only the round ends count
    dx /= divisor;
    dy /= divisor;
    const double fourL = 4.0 * static_cast<double>(dx * dx + dy * dy);
    const int64_t parity = (dx + dy) % 2;
    auto m = static_cast<int64_t>(std::sqrt(fourL * (1.0 - kEdgeClearance)));
    m -= 2;
    if (m < 0) m = 0;
    if (m % 2 != parity) ++m;
    for (; static_cast<double>(m * m) < fourL * (1.0 + kEdgeClearance); m += 2) {
        if (static_cast<double>(m * m) > fourL * (1.0 - kEdgeClearance)) return false;
    }
    return true;
}

// KeepsClearOfTheEdge for every step the direct drawing takes, worked out
// once: the test costs a gcd, a square root and a loop, and a frame asks it
// for every segment of every streamline.
class TClearSteps {
public:
    TClearSteps() {
        for (int64_t dy = 0; dy <= kLargestDirectSegment; ++dy)
            for (int64_t dx = 0; dx <= kLargestDirectSegment; ++dx)
                FClear[Index(dx, dy)] = KeepsClearOfTheEdge(dx, dy);
    }

    // Steps of at most kLargestDirectSegment along either axis.
    bool Clear(int64_t dx, int64_t dy) const { return FClear[Index(std::abs(dx), std::abs(dy))]; }

private:
    static constexpr std::size_t kSide = kLargestDirectSegment + 1;
    static std::size_t Index(int64_t dx, int64_t dy) {
        return static_cast<std::size_t>(dy) * kSide + static_cast<std::size_t>(dx);
    }
    std::array<bool, kSide * kSide> FClear{};
};

const TClearSteps& ClearSteps() {
    static const TClearSteps steps;
    return steps;
}

// True when pixel (x, y) has its centre closer than 1 to the segment a-b;
// exact, in doubled integer coordinates.
bool CentreWithinPen(int64_t x, int64_t y, QPoint a, QPoint b) {
    const int64_t cx = 2 * x + 1, cy = 2 * y + 1;
    const int64_t ax = 2 * int64_t{a.x()}, ay = 2 * int64_t{a.y()};
    const int64_t dx = 2 * (int64_t{b.x()} - a.x()), dy = 2 * (int64_t{b.y()} - a.y());
    const int64_t ex = cx - ax, ey = cy - ay;
    const int64_t along = ex * dx + ey * dy;
    const int64_t length = dx * dx + dy * dy;
    constexpr int64_t kHalfWidthSquared = 4;  // 1 pixel, doubled and squared
    if (along <= 0) return ex * ex + ey * ey < kHalfWidthSquared;
    if (along >= length) {
        const int64_t fx = ex - dx, fy = ey - dy;
        return fx * fx + fy * fy < kHalfWidthSquared;
    }
    const int64_t across = ex * dy - ey * dx;
    return across * across < kHalfWidthSquared * length;
}

// The frame's rows, written without a detach check per row.
struct TFrameRows {
    uchar* Bits;
    qsizetype BytesPerLine;
    int Width;
    int Height;
};

// The pixels a segment paints, box by box: every pixel of the box around
// the segment whose centre lies within the pen. Pixel x can have its centre
// within 1 of the segment only for x from the lower end - 1 up to the upper
// end; likewise y. Clipped to the frame.
void PaintWideSegmentByTest(const TFrameRows& Frame, QPoint a, QPoint b, uint32_t BGR) {
    const int64_t left = std::max<int64_t>(std::min(a.x(), b.x()) - 1, 0);
    const int64_t right = std::min<int64_t>(std::max(a.x(), b.x()), Frame.Width - 1);
    const int64_t top = std::max<int64_t>(std::min(a.y(), b.y()) - 1, 0);
    const int64_t bottom = std::min<int64_t>(std::max(a.y(), b.y()), Frame.Height - 1);
    for (int64_t y = top; y <= bottom; ++y) {
        uchar* row = Frame.Bits + y * Frame.BytesPerLine;
        for (int64_t x = left; x <= right; ++x) {
            if (CentreWithinPen(x, y, a, b)) PutPixel(row, static_cast<int>(x), BGR);
        }
    }
}

// Largest step along either axis whose pixels are kept as a stamp.
constexpr int kStampReach = 4;

// The pixels a segment of a given step paints, as runs of pixels per row,
// relative to the segment's start: which centres lie within the pen depends
// on the step only. The pen's outline is convex, so a row's pixels are one
// run. Real placements step about 1.5 frame pixels, and painting a stamp
// spares the test of every pixel of the segment's box.
class TSegmentStamps {
public:
    struct TRun {
        int Dy, First, Last;  // offsets from the segment's start; First <= Last
    };
    struct TStamp {
        std::array<TRun, 2 * kStampReach + 2> Runs{};
        int Count = 0;
    };

    TSegmentStamps() {
        for (int dy = -kStampReach; dy <= kStampReach; ++dy)
            for (int dx = -kStampReach; dx <= kStampReach; ++dx) FStamps[Index(dx, dy)] = Build(dx, dy);
    }

    // The stamp of step (dx, dy), or null beyond kStampReach.
    const TStamp* Of(int64_t dx, int64_t dy) const {
        if (std::abs(dx) > kStampReach || std::abs(dy) > kStampReach) return nullptr;
        return &FStamps[Index(static_cast<int>(dx), static_cast<int>(dy))];
    }

private:
    static constexpr int kSide = 2 * kStampReach + 1;
    static std::size_t Index(int dx, int dy) {
        return static_cast<std::size_t>((dy + kStampReach) * kSide + dx + kStampReach);
    }

    static TStamp Build(int dx, int dy) {
        TStamp stamp;
        const QPoint a(0, 0), b(dx, dy);
        for (int y = std::min(0, dy) - 1; y <= std::max(0, dy); ++y) {
            TRun run{y, 0, -1};
            for (int x = std::min(0, dx) - 1; x <= std::max(0, dx); ++x) {
                if (!CentreWithinPen(x, y, a, b)) continue;
                if (run.Last < run.First) run.First = x;
                run.Last = x;
            }
            if (run.First <= run.Last) stamp.Runs[static_cast<std::size_t>(stamp.Count++)] = run;
        }
        return stamp;
    }

    std::array<TStamp, kSide * kSide> FStamps;
};

const TSegmentStamps& SegmentStamps() {
    static const TSegmentStamps stamps;
    return stamps;
}

void PaintStamp(const TFrameRows& Frame, QPoint a, const TSegmentStamps::TStamp& stamp, uint32_t BGR) {
    for (int n = 0; n < stamp.Count; ++n) {
        const TSegmentStamps::TRun& run = stamp.Runs[static_cast<std::size_t>(n)];
        const int64_t y = int64_t{a.y()} + run.Dy;
        if (y < 0 || y >= Frame.Height) continue;
        const int64_t first = std::max<int64_t>(int64_t{a.x()} + run.First, 0);
        const int64_t last = std::min<int64_t>(int64_t{a.x()} + run.Last, Frame.Width - 1);
        uchar* row = Frame.Bits + y * Frame.BytesPerLine;
        for (int64_t x = first; x <= last; ++x) PutPixel(row, static_cast<int>(x), BGR);
    }
}

void PaintWideSegment(const TFrameRows& Frame, QPoint a, QPoint b, uint32_t BGR) {
    const TSegmentStamps::TStamp* stamp = SegmentStamps().Of(int64_t{b.x()} - a.x(), int64_t{b.y()} - a.y());
    if (stamp != nullptr)
        PaintStamp(Frame, a, *stamp, BGR);
    else
        PaintWideSegmentByTest(Frame, a, b, BGR);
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
                      const std::vector<int32_t>& Columns, const std::vector<int32_t>& Rows,
                      TFrameRandom& Random) {
    TSeedPoint seed{-1, -1, {}};
    if (Columns.empty() || Rows.empty()) return seed;
    const auto width = static_cast<int32_t>(Columns.size());
    const auto height = static_cast<int32_t>(Rows.size());
    for (int32_t attempt = 0; attempt < kMaxSeedAttempts; ++attempt) {
        // x is drawn before y, as the viewer always drew them.
        const int32_t x = Random.Draw(width);
        const int32_t y = Random.Draw(height);
        seed = SeedAtPixel(Grid, Columns, Rows, x, y);
        const TVector2 velocity = Vector2(DataValue(Grid, Data, seed.I, seed.J, 0),
                                          DataValue(Grid, Data, seed.I, seed.J, 1));
        if (IsFiniteVector(velocity) && !IsZeroVector(velocity)) break;
    }
    return seed;
}

TSeedPoint SeedAtCellPixel(const TGridData& Grid, const TCellRaster& Raster, int64_t X, int64_t Y) {
    constexpr float kNowhere = std::numeric_limits<float>::quiet_NaN();
    const TSeedPoint nowhere{-1, -1, Vector3(kNowhere, kNowhere, 1.0f)};
    if (Raster.Width <= 0 || Raster.Height <= 0) return nowhere;
    const int32_t base =
        Raster.BasePoint(static_cast<int32_t>(ClampedIndex(X, static_cast<std::size_t>(Raster.Width))),
                         static_cast<int32_t>(ClampedIndex(Y, static_cast<std::size_t>(Raster.Height))));
    if (base == kNoCellPixel) return nowhere;
    const TPoint cell = Raster.CellOf(base);
    return {cell.x, cell.y, GridPoint(Grid, cell.x, cell.y)};
}

TSeedPoint RandomSeedInCells(const TGridData& Grid, const TDataSet& Data, const TCellRaster& Raster,
                             TFrameRandom& Random) {
    TSeedPoint seed = SeedAtCellPixel(Grid, Raster, 0, 0);
    if (Raster.Width <= 0 || Raster.Height <= 0) return seed;
    for (int32_t attempt = 0; attempt < kMaxSeedAttempts; ++attempt) {
        // x is drawn before y, as the viewer always drew them.
        const int32_t x = Random.Draw(Raster.Width);
        const int32_t y = Random.Draw(Raster.Height);
        const TSeedPoint candidate = SeedAtCellPixel(Grid, Raster, x, y);
        if (candidate.I < 0) continue;
        seed = candidate;
        const TVector2 velocity = Vector2(DataValue(Grid, Data, seed.I, seed.J, 0),
                                          DataValue(Grid, Data, seed.I, seed.J, 1));
        // A cell of land (NaN) lies in the raster but has no flow to follow.
        if (IsFiniteVector(velocity) && !IsZeroVector(velocity)) break;
    }
    return seed;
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

bool DrawWideStreamline(QImage& Frame, const TMatrix3& GridToFrame,
                        std::span<const TStreamSample> Samples, uint32_t BGR) {
    if (Frame.format() != QImage::Format_BGR888) return false;
    std::vector<QPoint> points;
    points.reserve(Samples.size());
    const auto inReach = [&](QPoint p) {
        return p.x() >= -kDirectMargin && p.x() <= Frame.width() + kDirectMargin &&
               p.y() >= -kDirectMargin && p.y() <= Frame.height() + kDirectMargin;
    };
    const TClearSteps& clearSteps = ClearSteps();
    for (const TStreamSample& sample : Samples) {
        const QPoint p = FramePoint(GridToFrame, sample.Pos);
        if (!inReach(p)) return false;
        if (!points.empty()) {
            const int64_t dx = int64_t{p.x()} - points.back().x();
            const int64_t dy = int64_t{p.y()} - points.back().y();
            if (std::abs(dx) > kLargestDirectSegment || std::abs(dy) > kLargestDirectSegment ||
                !clearSteps.Clear(dx, dy))
                return false;
        }
        points.push_back(p);
    }
    // Repeated points add nothing: each lies at the round end of a segment
    // beside it. A polyline of one point repeated has no outline at all.
    const TFrameRows rows{Frame.bits(), Frame.bytesPerLine(), Frame.width(), Frame.height()};
    for (std::size_t n = 1; n < points.size(); ++n) {
        if (points[n] != points[n - 1]) PaintWideSegment(rows, points[n - 1], points[n], BGR);
    }
    return true;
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

bool DrawStreamlinesUntilStopped(QPainter& Canvas, const TMatrix3& GridToFrame, std::size_t Count,
                                 const std::function<std::span<const TStreamSample>(std::size_t)>& Streamline,
                                 bool Glyphs, float GlyphSize, const std::function<bool()>& Stopped) {
    for (std::size_t n = 0; n < Count; ++n) {
        if (Stopped()) return false;
        DrawStreamline(Canvas, GridToFrame, Streamline(n), Glyphs, GlyphSize);
    }
    return true;
}

void DrawColouredStreamline(QPainter& Canvas, const TMatrix3& GridToFrame,
                            std::span<const TStreamSample> Samples, bool Glyphs, float GlyphSize,
                            const std::function<QColor(const TStreamSample&)>& colourOf) {
    QPen pen = Canvas.pen();
    // The first segment carries no glyph.
    for (std::size_t m = Glyphs ? 1 : 0; m + 1 < Samples.size(); ++m) {
        const QColor colour = colourOf(Samples[m]);
        pen.setColor(colour);
        Canvas.setPen(pen);
        if (Glyphs) {
            Canvas.setBrush(colour);
            DrawGlyph(Canvas, GridToFrame, Samples[m], Samples[m + 1], GlyphSize);
        } else {
            Canvas.drawLine(FramePoint(GridToFrame, Samples[m].Pos), FramePoint(GridToFrame, Samples[m + 1].Pos));
        }
    }
}
