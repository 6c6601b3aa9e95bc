#include "dataset/cellraster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "dataset/quadgeometry.h"

namespace {

using namespace QuadGeometry;

// The affine part of a grid-to-frame transform and its inverse, in double.
struct TAffine {
    double xx, xy, x0, yx, yy, y0;

    TPointD Apply(TVector2 v) const { return {xx * v.x + xy * v.y + x0, yx * v.x + yy * v.y + y0}; }
    TPointD Apply(TPointD v) const { return {xx * v.x + xy * v.y + x0, yx * v.x + yy * v.y + y0}; }
    bool Finite() const {
        return std::isfinite(xx) && std::isfinite(xy) && std::isfinite(x0) && std::isfinite(yx) &&
               std::isfinite(yy) && std::isfinite(y0);
    }
    double Determinant() const { return xx * yy - xy * yx; }
    TAffine Inverse() const {
        const double d = Determinant();
        const double ixx = yy / d, ixy = -xy / d, iyx = -yx / d, iyy = xx / d;
        return {ixx, ixy, -(ixx * x0 + ixy * y0), iyx, iyy, -(iyx * x0 + iyy * y0)};
    }
};

TAffine AffineOf(const TMatrix3& m) {
    return {m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2]};
}

// Integer ceiling and floor of a frame coordinate already clamped into
// [-1, limit + 1]: a cast and a compare instead of a library call.
int32_t CeilInFrame(double v) {
    const auto i = static_cast<int32_t>(v);
    return i + (i < v);
}
int32_t FloorInFrame(double v) {
    const auto i = static_cast<int32_t>(v);
    return i - (i > v);
}

// The test of a pixel position against one edge of a cell, non-negative on
// the cell's side (and on the edge itself). The edge's ends are put in one
// order (lower y first, then lower x) before anything is formed from them,
// so the two cells that share an edge compute the same value at a pixel
// and differ only in the sign they give it: a pixel off the edge goes to
// exactly one of them, a pixel on it to both (and the later one keeps it).
struct TEdgeTest {
    double lowX = 0, lowY = 0, rise = 0, run = 0, side = 0;

    TEdgeTest() = default;
    // The edge from a to b of a polygon whose orientation is given.
    TEdgeTest(TPointD a, TPointD b, int orientation) {
        const bool swapped = b.y < a.y || (b.y == a.y && b.x < a.x);
        const TPointD low = swapped ? b : a, high = swapped ? a : b;
        lowX = low.x, lowY = low.y;
        rise = high.y - low.y;
        run = high.x - low.x;
        side = swapped ? -orientation : orientation;
    }
    double operator()(double x, double y) const { return side * (run * (y - lowY) - rise * (x - lowX)); }
};

// Where pixel row y cuts a convex polygon: the least and greatest x of its
// edges' cuts. Only used to narrow the columns tested in a long row, so a
// rounding of a pixel either way does no harm.
std::pair<double, double> RowSpan(const TPointD* v, int count, double y) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (int k = 0; k < count; ++k) {
        const TPointD a = v[k], b = v[(k + 1) % count];
        if ((y < a.y && y < b.y) || (y > a.y && y > b.y)) continue;
        if (a.y == b.y) {
            lo = std::min({lo, a.x, b.x});
            hi = std::max({hi, a.x, b.x});
            continue;
        }
        const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return {lo, hi};
}

// A cell whose bounding box holds at least one pixel position, with that
// box in pixels.
struct TCellCandidate {
    int32_t I;
    int32_t FirstRow, LastRow, FirstColumn, LastColumn;
};

// Scan conversion into one raster: the pixels whose positions pass every
// edge test of a cell get the cell's base point.
class TCellPainter {
public:
    // Boxes of at most this many pixels are tested pixel by pixel; longer
    // rows are narrowed to the cells' cuts first, so a long thin cell costs
    // its own pixels, not those of its bounding box.
    static constexpr int32_t kSmallBox = 16;

    TCellPainter(TCellRaster& raster, const TGridCells& cells, const TAffine& toGrid, int flip, bool withLocal)
        : FRaster(raster), FCells(cells), FToGrid(toGrid), FFlip(flip), FWithLocal(withLocal) {}

    // Cell (i, j) with corners c in frame space.
    void PaintCell(int32_t j, const TCellCandidate& box, TCellShape shape, const TCorners& c) {
        FCell = {box.I, j};
        FBasePoint = box.I + j * FRaster.DimX;
        const int reflex = shape.Reflex;
        if (reflex < 0 && box.FirstRow == box.LastRow && box.FirstColumn == box.LastColumn) {
            // A cell near the size of a pixel reaches one pixel position at most.
            const int orientation = shape.Orientation * FFlip;
            const double x = box.FirstColumn, y = box.FirstRow;
            const bool inside = TEdgeTest(c[0], c[1], orientation)(x, y) >= 0 &&
                                TEdgeTest(c[1], c[2], orientation)(x, y) >= 0 &&
                                TEdgeTest(c[2], c[3], orientation)(x, y) >= 0 &&
                                TEdgeTest(c[3], c[0], orientation)(x, y) >= 0;
            Paint(box.FirstColumn, box.FirstRow, inside);
            return;
        }
        if (reflex < 0) {
            PaintPolygon<4>({c[0], c[1], c[2], c[3]}, shape.Orientation * FFlip, box);
            return;
        }
        // The two triangles on the diagonal from the reflex corner, each
        // tested with its own orientation.
        const int a = reflex % 2;
        const TPointD first[3] = {c[a], c[a + 1], c[a + 2]};
        const TPointD second[3] = {c[a], c[a + 2], c[(a + 3) % 4]};
        for (const TPointD* t : {first, second}) {
            const int orientation = Sign(Orientation(t[0], t[1], t[2]));
            if (orientation != 0) PaintPolygon<3>({t[0], t[1], t[2]}, orientation, box);
        }
    }

private:
    template <int N>
    void PaintPolygon(const std::array<TPointD, N>& v, int orientation, const TCellCandidate& box) {
        TEdgeTest tests[N];
        for (int k = 0; k < N; ++k) tests[k] = TEdgeTest(v[k], v[(k + 1) % N], orientation);
        const bool small = (box.LastColumn - box.FirstColumn + 1) * (box.LastRow - box.FirstRow + 1) <= kSmallBox;
        for (int32_t r = box.FirstRow; r <= box.LastRow; ++r) {
            int32_t first = box.FirstColumn, last = box.LastColumn;
            if (!small) {
                const auto [lo, hi] = RowSpan(v.data(), N, r);
                if (!(lo <= hi)) continue;
                first = std::max(first, CeilInFrame(std::clamp(lo - 1, -1.0, last + 1.0)));
                last = std::min(last, FloorInFrame(std::clamp(hi + 1, -1.0, last + 1.0)));
            }
            for (int32_t column = first; column <= last; ++column) {
                bool inside = true;
                for (const TEdgeTest& test : tests) inside &= test(column, r) >= 0;
                Paint(column, r, inside);
            }
        }
    }

    // Paints the pixel when inside; written without a branch on inside,
    // which is as good as random along the edges of small cells.
    void Paint(int32_t column, int32_t row, bool inside) {
        const std::size_t n = static_cast<std::size_t>(row) * static_cast<std::size_t>(FRaster.Width) +
                              static_cast<std::size_t>(column);
        int32_t& pixel = FRaster.BasePoints[n];
        pixel = inside ? FBasePoint : pixel;
        if (!FWithLocal || !inside) return;
        const TPointD grid = FToGrid.Apply(TPointD{static_cast<double>(column), static_cast<double>(row)});
        FRaster.Local[n] = QuadCoordinates(FCells.Quad(FCell), TVector2{static_cast<float>(grid.x), static_cast<float>(grid.y)});
    }

    TCellRaster& FRaster;
    const TGridCells& FCells;
    TAffine FToGrid;
    int FFlip;  // -1 when the transform turns the plane over
    bool FWithLocal;
    TPoint FCell;
    int32_t FBasePoint = kNoCellPixel;
};

// The grid points of rows j and j + 1 in frame space (each point
// transformed once) and the cells between them whose bounding boxes hold a
// pixel position. The candidates are picked without a branch per cell: when
// cells are about a pixel in size, whether one holds a pixel position is as
// good as random.
class TCellRows {
public:
    TCellRows(const TGridCells& cells, const TAffine& toFrame, int32_t width, int32_t height)
        : FCells(cells), FToFrame(toFrame), FPointsI(cells.CellsI() + 1),
          FLastRow(height - 1.0), FLastColumn(width - 1.0) {
        for (auto* row : {&FLowerX, &FLowerY, &FUpperX, &FUpperY}) row->resize(static_cast<std::size_t>(FPointsI));
        FCandidates.resize(static_cast<std::size_t>(cells.CellsI()));
        Transform(0, FUpperX, FUpperY);
    }

    // Moves on to the cells of row j (called for j = 0, 1, ... in turn).
    void Advance(int32_t j) {
        std::swap(FLowerX, FUpperX);
        std::swap(FLowerY, FUpperY);
        Transform(j + 1, FUpperX, FUpperY);
        const TCellShape* shapes = FCells.ShapesOfRow(j);
        std::size_t count = 0;
        for (int32_t i = 0; i + 1 < FPointsI; ++i) {
            const std::size_t n = static_cast<std::size_t>(i);
            const double ylo = std::min(std::min(FLowerY[n], FLowerY[n + 1]), std::min(FUpperY[n], FUpperY[n + 1]));
            const double yhi = std::max(std::max(FLowerY[n], FLowerY[n + 1]), std::max(FUpperY[n], FUpperY[n + 1]));
            const double xlo = std::min(std::min(FLowerX[n], FLowerX[n + 1]), std::min(FUpperX[n], FUpperX[n + 1]));
            const double xhi = std::max(std::max(FLowerX[n], FLowerX[n + 1]), std::max(FUpperX[n], FUpperX[n + 1]));
            const TCellCandidate box{i, std::max(CeilInFrame(std::clamp(ylo, -1.0, FLastRow + 1)), 0),
                                     FloorInFrame(std::clamp(yhi, -1.0, FLastRow)),
                                     std::max(CeilInFrame(std::clamp(xlo, -1.0, FLastColumn + 1)), 0),
                                     FloorInFrame(std::clamp(xhi, -1.0, FLastColumn))};
            FCandidates[count] = box;
            // A cell of no area (or without data) holds no pixel.
            count += (box.FirstRow <= box.LastRow) & (box.FirstColumn <= box.LastColumn) &
                     (shapes[n].Orientation != 0);
        }
        FCount = count;
    }

    std::span<const TCellCandidate> Candidates() const { return {FCandidates.data(), FCount}; }

    TCorners Corners(int32_t i) const {
        const std::size_t n = static_cast<std::size_t>(i);
        return {TPointD{FLowerX[n], FLowerY[n]}, TPointD{FLowerX[n + 1], FLowerY[n + 1]},
                TPointD{FUpperX[n + 1], FUpperY[n + 1]}, TPointD{FUpperX[n], FUpperY[n]}};
    }

private:
    void Transform(int32_t j, std::vector<double>& xs, std::vector<double>& ys) const {
        for (int32_t i = 0; i < FPointsI; ++i) {
            const TPointD p = FToFrame.Apply(FCells.Point(i, j));
            xs[static_cast<std::size_t>(i)] = p.x;
            ys[static_cast<std::size_t>(i)] = p.y;
        }
    }

    const TGridCells& FCells;
    TAffine FToFrame;
    int32_t FPointsI;
    double FLastRow, FLastColumn;
    std::vector<double> FLowerX, FLowerY, FUpperX, FUpperY;
    std::vector<TCellCandidate> FCandidates;
    std::size_t FCount = 0;
};

}  // namespace

void RasteriseCells(const TGridCells& cells, const TMatrix3& GridToFrame, int32_t width,
                    int32_t height, bool WithLocal, TCellRaster& raster) {
    raster.Width = std::max(width, 0);
    raster.Height = std::max(height, 0);
    raster.DimX = cells.Grid().DimX;
    const std::size_t pixels = static_cast<std::size_t>(raster.Width) * static_cast<std::size_t>(raster.Height);
    raster.BasePoints.assign(pixels, kNoCellPixel);
    if (WithLocal) raster.Local.assign(pixels, TVector2{});
    else raster.Local.clear();

    const TAffine toFrame = AffineOf(GridToFrame);
    if (!toFrame.Finite() || toFrame.Determinant() == 0 || pixels == 0) return;
    if (cells.CellsI() == 0 || cells.CellsJ() == 0) return;
    TCellPainter painter(raster, cells, toFrame.Inverse(), Sign(toFrame.Determinant()), WithLocal);
    TCellRows rows(cells, toFrame, raster.Width, raster.Height);
    for (int32_t j = 0; j < cells.CellsJ(); ++j) {
        rows.Advance(j);
        const TCellShape* shapes = cells.ShapesOfRow(j);
        for (const TCellCandidate& candidate : rows.Candidates())
            painter.PaintCell(j, candidate, shapes[candidate.I], rows.Corners(candidate.I));
    }
}
