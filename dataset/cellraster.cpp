#include "dataset/cellraster.h"

#include <algorithm>
#include <cmath>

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

// Where the pixel row at height y cuts polygon edges. The two ends of an edge
// are put in one order (lower y first, then lower x) before the cut is
// formed, so an edge shared by two cells is cut to the same bits from both.
struct TRowCut {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();

    void Edge(TPointD a, TPointD b, double y) {
        if (b.y < a.y || (b.y == a.y && b.x < a.x)) std::swap(a, b);
        if (y < a.y || y > b.y) return;
        if (a.y == b.y) {
            lo = std::min(lo, a.x);
            hi = std::max(hi, b.x);
            return;
        }
        const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
};

// Scan conversion into one raster: the pixels whose positions lie in a
// convex polygon get the cell's base point.
class TCellPainter {
public:
    TCellPainter(TCellRaster& raster, const TGridCells& cells, const TAffine& toGrid, bool withLocal)
        : FRaster(raster), FCells(cells), FToGrid(toGrid), FWithLocal(withLocal) {}

    void PaintCell(TPoint cell, const TCorners& c) {
        double ylo = c[0].y, yhi = c[0].y, xlo = c[0].x, xhi = c[0].x;
        for (int k = 1; k < 4; ++k) {
            ylo = std::min(ylo, c[k].y), yhi = std::max(yhi, c[k].y);
            xlo = std::min(xlo, c[k].x), xhi = std::max(xhi, c[k].x);
        }
        const double rowLo = std::max(std::ceil(ylo), 0.0), rowHi = std::min(std::floor(yhi), FRaster.Height - 1.0);
        if (!(rowLo <= rowHi)) return;  // no pixel row, or a NaN corner
        const double columnLo = std::max(std::ceil(xlo), 0.0), columnHi = std::min(std::floor(xhi), FRaster.Width - 1.0);
        if (!(columnLo <= columnHi)) return;

        FCell = cell;
        FBasePoint = cell.x + cell.y * FRaster.DimX;
        const int orientation = Sign(DoubleArea(c));
        if (orientation == 0) return;  // a cell of no area holds no pixel
        const int reflex = ReflexCorner(c, orientation);
        const auto rows = std::pair{static_cast<int32_t>(rowLo), static_cast<int32_t>(rowHi)};
        if (reflex < 0) {
            PaintPolygon(c.data(), 4, rows);
            return;
        }
        const int a = reflex % 2;
        const TPointD first[3] = {c[a], c[a + 1], c[a + 2]};
        const TPointD second[3] = {c[a], c[a + 2], c[(a + 3) % 4]};
        PaintPolygon(first, 3, rows);
        PaintPolygon(second, 3, rows);
    }

private:
    void PaintPolygon(const TPointD* v, int count, std::pair<int32_t, int32_t> rows) {
        for (int32_t r = rows.first; r <= rows.second; ++r) {
            TRowCut cut;
            for (int k = 0; k < count; ++k) cut.Edge(v[k], v[(k + 1) % count], r);
            const double lo = std::max(std::ceil(cut.lo), 0.0);
            const double hi = std::min(std::floor(cut.hi), FRaster.Width - 1.0);
            if (lo <= hi) PaintSpan(r, static_cast<int32_t>(lo), static_cast<int32_t>(hi));
        }
    }

    void PaintSpan(int32_t row, int32_t first, int32_t last) {
        const std::size_t offset = static_cast<std::size_t>(row) * static_cast<std::size_t>(FRaster.Width);
        std::fill(FRaster.BasePoints.begin() + offset + first, FRaster.BasePoints.begin() + offset + last + 1,
                  FBasePoint);
        if (!FWithLocal) return;
        const TCellQuad quad = FCells.Quad(FCell);
        for (int32_t column = first; column <= last; ++column) {
            const TPointD grid = FToGrid.Apply(TPointD{static_cast<double>(column), static_cast<double>(row)});
            FRaster.Local[offset + column] =
                QuadCoordinates(quad, TVector2{static_cast<float>(grid.x), static_cast<float>(grid.y)});
        }
    }

    TCellRaster& FRaster;
    const TGridCells& FCells;
    TAffine FToGrid;
    bool FWithLocal;
    TPoint FCell;
    int32_t FBasePoint = kNoCellPixel;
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
    TCellPainter painter(raster, cells, toFrame.Inverse(), WithLocal);

    if (cells.CellsI() == 0 || cells.CellsJ() == 0) return;
    // Two rows of grid points in frame space, each point transformed once.
    const int32_t pointsI = cells.CellsI() + 1;
    std::vector<TPointD> lower(static_cast<std::size_t>(pointsI)), upper(lower.size());
    auto transformRow = [&](int32_t j, std::vector<TPointD>& row) {
        for (int32_t i = 0; i < pointsI; ++i) row[static_cast<std::size_t>(i)] = toFrame.Apply(cells.Point(i, j));
    };
    transformRow(0, upper);
    for (int32_t j = 0; j < cells.CellsJ(); ++j) {
        std::swap(lower, upper);
        transformRow(j + 1, upper);
        for (int32_t i = 0; i < cells.CellsI(); ++i) {
            if (!cells.HasData({i, j})) continue;
            const std::size_t n = static_cast<std::size_t>(i);
            painter.PaintCell({i, j}, TCorners{lower[n], lower[n + 1], upper[n + 1], upper[n]});
        }
    }
}
