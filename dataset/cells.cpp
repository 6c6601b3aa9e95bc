#include "dataset/cells.h"

#include "dataset/quadgeometry.h"
#include "geometry/parallel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

namespace {

using namespace QuadGeometry;

TPointD D(TVector2 v) { return {v.x, v.y}; }
TCorners CornersOf(const TCellQuad& q) { return {D(q.P00), D(q.P10), D(q.P11), D(q.P01)}; }

bool InTriangle(TPointD a, TPointD b, TPointD c, TPointD p) {
    const int orientation = Sign(Orientation(a, b, c));
    if (orientation == 0) return false;
    return Orientation(a, b, p) * orientation >= 0 && Orientation(b, c, p) * orientation >= 0 &&
           Orientation(c, a, p) * orientation >= 0;
}

TCellShape CornersShape(const TCorners& c) {
    for (const TPointD& corner : c)
        if (!std::isfinite(corner.x) || !std::isfinite(corner.y)) return {};
    const int orientation = Sign(DoubleArea(c));
    if (orientation == 0) return {.Finite = true};
    return {static_cast<int8_t>(orientation), static_cast<int8_t>(ReflexCorner(c, orientation)), true};
}

// How far p lies beyond each edge of a cell of the given orientation, times
// the edge's length: positive beyond the edge, zero or negative on its inner
// side. An edge of no length gives exactly zero.
using TEdgeDepths = std::array<double, 4>;
TEdgeDepths EdgeDepths(const TCorners& c, int orientation, TPointD p) {
    TEdgeDepths depth;
    for (int k = 0; k < 4; ++k) depth[k] = -orientation * Orientation(c[k], c[(k + 1) % 4], p);
    return depth;
}

// A convex cell holds p when p lies beyond none of its edges. The walk
// works the depths out once for this test and for the step to the next cell.
bool ConvexCellHolds(const TEdgeDepths& depth) {
    return depth[0] <= 0 && depth[1] <= 0 && depth[2] <= 0 && depth[3] <= 0;
}

bool CornersContain(const TCorners& c, TCellShape shape, TPointD p) {
    const int orientation = shape.Orientation;
    // A NaN would pass every test below; an infinity lies in no cell.
    if (orientation == 0 || !std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    const int reflex = shape.Reflex;
    if (reflex < 0) return ConvexCellHolds(EdgeDepths(c, orientation, p));
    const int a = reflex % 2;  // the diagonal from the reflex corner
    return InTriangle(c[a], c[a + 1], c[a + 2], p) || InTriangle(c[a], c[a + 2], c[(a + 3) % 4], p);
}

TPointD Bilinear(const TCorners& c, double s, double t) {
    const double w00 = (1 - s) * (1 - t), w10 = s * (1 - t), w11 = s * t, w01 = (1 - s) * t;
    return {w00 * c[0].x + w10 * c[1].x + w11 * c[2].x + w01 * c[3].x,
            w00 * c[0].y + w10 * c[1].y + w11 * c[2].y + w01 * c[3].y};
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A candidate (s, t), clamped into the cell, with its distance from p.
struct TCandidate {
    double s = 0.5, t = 0.5;
    double miss = std::numeric_limits<double>::infinity();
};

// The terms of p = P00 + s e + t f + s t g, with h = p - P00.
struct TBilinearTerms {
    TPointD e, f, g, h;
};

TBilinearTerms TermsOf(const TCorners& c, TPointD p) {
    return {Sub(c[1], c[0]), Sub(c[3], c[0]),
            {c[0].x - c[1].x + c[2].x - c[3].x, c[0].y - c[1].y + c[2].y - c[3].y}, Sub(p, c[0])};
}

// s for a known t: p projected on the line of constant t through the cell,
// which uses both coordinates and survives a line of zero length. The miss
// is left for the caller that compares candidates.
TCandidate CoordinatesForT(const TBilinearTerms& terms, double t) {
    TCandidate candidate;
    if (!std::isfinite(t)) return candidate;
    const auto& [e, f, g, h] = terms;
    const TPointD along{e.x + g.x * t, e.y + g.y * t};
    const TPointD from{h.x - f.x * t, h.y - f.y * t};
    const double length2 = Dot(along, along);
    candidate.t = Clamp01(t);
    candidate.s = length2 > 0 ? Clamp01(Dot(from, along) / length2) : 0.5;
    return candidate;
}

// CoordinatesForT with its distance from p.
TCandidate CandidateForT(const TCorners& c, const TBilinearTerms& terms, TPointD p, double t) {
    TCandidate candidate = CoordinatesForT(terms, t);
    if (!std::isfinite(t)) return candidate;
    const TPointD miss = Sub(Bilinear(c, candidate.s, candidate.t), p);
    candidate.miss = Dot(miss, miss);
    return candidate;
}

// -(k1 + sign(k1) sqrt(k1^2 - 4 k0 k2)) / 2 for k2 t^2 + k1 t + k0 = 0, from
// which both roots follow without cancellation. Without a quadratic term
// (every parallelogram cell) the discriminant is k1^2 rounded, and in binary
// floating point the square root of a rounded square is the number's
// magnitude exactly while the square neither overflows nor underflows: the
// sum is then -k1, to the same bits, and the square root is skipped.
double HalfRootSum(double k0, double k1, double k2) {
    constexpr double kSmallest = 0x1p-500, kLargest = 0x1p500;
    const double size = std::fabs(k1);
    if (k2 == 0 && std::isfinite(k0) && size >= kSmallest && size <= kLargest) return -k1;
    const double root = std::sqrt(std::max(0.0, k1 * k1 - 4 * k0 * k2));
    return -0.5 * (k1 + std::copysign(root, k1));
}

// Solves p = P00 + s e + t f + s t g for t (a quadratic, both roots formed
// without cancellation), then s along the line of that t; the root whose
// point lies nearest p wins.
TCandidate SolveBilinear(const TCorners& c, TPointD p) {
    const TBilinearTerms terms = TermsOf(c, p);
    const auto& [e, f, g, h] = terms;
    const double k2 = Cross(g, f);
    const double k1 = Cross(e, f) + Cross(h, g);
    const double k0 = Cross(h, e);
    const double q = HalfRootSum(k0, k1, k2);
    const double roots[2] = {q != 0 ? k0 / q : 0.5, k2 != 0 ? q / k2 : 0.5};
    // In a convex cell one root alone lies in the cell's range of t; only
    // when both do (a collapsed edge, a folded cell) or neither does (p
    // outside) does the nearer point decide.
    constexpr double kSlack = 1e-9;
    const bool inRange[2] = {roots[0] >= -kSlack && roots[0] <= 1 + kSlack,
                             roots[1] >= -kSlack && roots[1] <= 1 + kSlack};
    if (inRange[0] != inRange[1]) return CoordinatesForT(terms, inRange[0] ? roots[0] : roots[1]);
    TCandidate best;
    for (const double t : roots) {
        const TCandidate candidate = CandidateForT(c, terms, p, t);
        if (candidate.miss < best.miss) best = candidate;
    }
    return best;
}

// The cell coordinates of p in the cell of corners c: the corners exactly,
// whatever rounding the solution would add.
TVector2 CornersCoordinates(const TCorners& c, TPointD p) {
    static constexpr TVector2 kCornerLocal[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k)
        if (p.x == c[k].x && p.y == c[k].y) return kCornerLocal[k];
    const TCandidate solved = SolveBilinear(c, p);
    return {static_cast<float>(solved.s), static_cast<float>(solved.t)};
}

// The corners of a cell of the grid, read from its point array.
TCorners CellCorners(const TGridCells& cells, TPoint cell) {
    return {D(cells.Point(cell.x, cell.y)), D(cells.Point(cell.x + 1, cell.y)),
            D(cells.Point(cell.x + 1, cell.y + 1)), D(cells.Point(cell.x, cell.y + 1))};
}

}  // namespace

bool IsAxisAlignedRectilinear(const TGridData& grid) {
    if (grid.DimX <= 0 || grid.DimY <= 0) return true;
    const std::size_t dimX = static_cast<std::size_t>(grid.DimX);
    const std::size_t dimY = static_cast<std::size_t>(grid.DimY);
    if (grid.PointCount() < dimX * dimY) return false;
    const TVector3* points = grid.PointData();
    for (std::size_t j = 0; j < dimY; ++j) {
        const TVector3* row = points + j * dimX;
        for (std::size_t i = 0; i < dimX; ++i) {
            if (!(row[i].x == points[i].x && row[i].y == points[j * dimX].y)) return false;
            if (i > 0 && !(row[i].x > row[i - 1].x)) return false;
        }
        if (j > 0 && !(row[0].y > points[(j - 1) * dimX].y)) return false;
    }
    return true;
}

TVector2 QuadPoint(const TCellQuad& quad, TVector2 local) {
    const TPointD p = Bilinear(CornersOf(quad), local.x, local.y);
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

TCellShape ShapeOf(const TCellQuad& quad) { return CornersShape(CornersOf(quad)); }

bool QuadContains(const TCellQuad& quad, TVector2 p) {
    const TCorners corners = CornersOf(quad);
    return CornersContain(corners, CornersShape(corners), D(p));
}

TVector2 QuadCoordinates(const TCellQuad& quad, TVector2 p) { return CornersCoordinates(CornersOf(quad), D(p)); }

std::optional<float> BlendCorners(float v00, float v10, float v11, float v01, TVector2 local) {
    if (!std::isfinite(v00) || !std::isfinite(v10) || !std::isfinite(v11) || !std::isfinite(v01))
        return std::nullopt;
    const double s = local.x, t = local.y;
    // Weights of exactly 0 and 1 at the corners return the corner value itself.
    const double value = (1 - s) * (1 - t) * v00 + s * (1 - t) * v10 + s * t * v11 + (1 - s) * t * v01;
    return static_cast<float>(value);
}

// ---------------------------------------------------------------------------

namespace {

// Cells of a band of the passes over a whole grid: enough to repay a thread
// (a band takes about a millisecond, starting its thread a tenth of that),
// few enough that a grid of half a million points, whose cells and search
// index a capture's frames wait for, is shared out among every worker.
constexpr std::size_t kCellsPerBand = std::size_t{1} << 16;

}  // namespace

std::size_t TGridCells::RowsPerBand() const {
    return std::max<std::size_t>(1, kCellsPerBand / std::max<std::size_t>(1, FDimX));
}

TGridCells::TGridCells(const TGridData& grid) : FGrid(grid) {
    const int64_t dimX = std::max(grid.DimX, 0), dimY = std::max(grid.DimY, 0);
    if (dimX >= 2 && dimY >= 2 && grid.PointCount() >= static_cast<std::size_t>(dimX * dimY)) {
        FPoints = grid.PointData();
        FDimX = static_cast<std::size_t>(dimX);
        FCellsI = static_cast<int32_t>(dimX - 1);
        FCellsJ = static_cast<int32_t>(dimY - 1);
    }
    SurveyCells();
    GlueBoundaryEdges();
    BuildBlockBounds();
}

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr TPointBounds kNoBounds{{kInfinity, kInfinity}, {-kInfinity, -kInfinity}, true};

// Widens bounds by the finite point p. Among equal values (+0 and -0) the
// one seen first stays.
void Widen(TPointBounds& bounds, TVector2 p) {
    bounds.Low.x = std::min(bounds.Low.x, p.x), bounds.Low.y = std::min(bounds.Low.y, p.y);
    bounds.High.x = std::max(bounds.High.x, p.x), bounds.High.y = std::max(bounds.High.y, p.y);
}

void Merge(TPointBounds& bounds, const TPointBounds& part) {
    if (part.Empty) return;
    Widen(bounds, part.Low);
    Widen(bounds, part.High);
}

// Widens bounds by the finite points of columns i0 .. i1 of rows j0 .. j1.
void WidenByPoints(TPointBounds& bounds, const TGridData& grid, int32_t i0, int32_t i1, int32_t j0, int32_t j1) {
    for (int32_t j = j0; j <= j1; ++j)
        for (int32_t i = i0; i <= i1; ++i) {
            const TVector3 p = GridPoint(grid, i, j);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            Widen(bounds, {p.x, p.y});
        }
}

void Conclude(TPointBounds& bounds) { bounds.Empty = !(bounds.Low.x <= bounds.High.x); }

// A bound of zero found block by block may carry the sign of a zero that a
// scan point after point, row after row, meets later: the scan keeps the
// first. Only the sign of a zero can depend on the order.
float FirstZeroInScan(const TGridData& grid, TPoint IndexMin, TPoint IndexMax, bool alongX) {
    for (int32_t j = IndexMin.y; j <= IndexMax.y; ++j)
        for (int32_t i = IndexMin.x; i <= IndexMax.x; ++i) {
            const TVector3 p = GridPoint(grid, i, j);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            const float v = alongX ? p.x : p.y;
            if (v == 0.0f) return v;
        }
    return 0.0f;
}

}  // namespace

TPointBounds FinitePointBounds(const TGridData& grid, TPoint IndexMin, TPoint IndexMax) {
    TPointBounds bounds = kNoBounds;
    WidenByPoints(bounds, grid, IndexMin.x, IndexMax.x, IndexMin.y, IndexMax.y);
    Conclude(bounds);
    return bounds;
}

void TGridCells::BuildBlockBounds() {
    if (FPoints == nullptr) return;
    const int32_t dimX = FCellsI + 1, dimY = FCellsJ + 1;
    FBlocksX = (dimX + kBoundsBlock - 1) / kBoundsBlock;
    FBlocksY = (dimY + kBoundsBlock - 1) / kBoundsBlock;
    FBlockBounds.assign(static_cast<std::size_t>(FBlocksX) * FBlocksY, kNoBounds);
    // Every block is scanned in the order of a scan of all points, so its
    // bounds do not depend on the bands.
    ForEachBand(static_cast<std::size_t>(FBlocksY), RowsPerBand() / kBoundsBlock,
                [&](std::size_t, std::size_t by0, std::size_t by1) {
        for (int32_t by = static_cast<int32_t>(by0); by < static_cast<int32_t>(by1); ++by)
            for (int32_t bx = 0; bx < FBlocksX; ++bx) {
                TPointBounds& block = FBlockBounds[static_cast<std::size_t>(bx) + static_cast<std::size_t>(by) * FBlocksX];
                WidenByPoints(block, FGrid, bx * kBoundsBlock, std::min(dimX, (bx + 1) * kBoundsBlock) - 1,
                              by * kBoundsBlock, std::min(dimY, (by + 1) * kBoundsBlock) - 1);
                Conclude(block);
            }
    });
}

TPointBounds TGridCells::PointBounds(TPoint IndexMin, TPoint IndexMax) const {
    if (FBlockBounds.empty()) return FinitePointBounds(FGrid, IndexMin, IndexMax);
    TPointBounds bounds = kNoBounds;
    if (IndexMin.x > IndexMax.x || IndexMin.y > IndexMax.y) return bounds;
    if (IndexMin.x < 0 || IndexMin.y < 0 || IndexMax.x > FCellsI || IndexMax.y > FCellsJ)
        return FinitePointBounds(FGrid, IndexMin, IndexMax);
    // Whole blocks from their bounds, the points of blocks the range cuts one by one.
    for (int32_t by = IndexMin.y / kBoundsBlock; by <= IndexMax.y / kBoundsBlock; ++by) {
        const int32_t j0 = std::max(IndexMin.y, by * kBoundsBlock);
        const int32_t j1 = std::min(IndexMax.y, (by + 1) * kBoundsBlock - 1);
        for (int32_t bx = IndexMin.x / kBoundsBlock; bx <= IndexMax.x / kBoundsBlock; ++bx) {
            const int32_t i0 = std::max(IndexMin.x, bx * kBoundsBlock);
            const int32_t i1 = std::min(IndexMax.x, (bx + 1) * kBoundsBlock - 1);
            const bool whole = i0 == bx * kBoundsBlock && j0 == by * kBoundsBlock &&
                               (i1 == (bx + 1) * kBoundsBlock - 1 || i1 == FCellsI) &&
                               (j1 == (by + 1) * kBoundsBlock - 1 || j1 == FCellsJ);
            if (whole) {
                Merge(bounds, FBlockBounds[static_cast<std::size_t>(bx) + static_cast<std::size_t>(by) * FBlocksX]);
            } else {
                WidenByPoints(bounds, FGrid, i0, i1, j0, j1);
            }
        }
    }
    Conclude(bounds);
    if (bounds.Empty) return kNoBounds;
    for (float* bound : {&bounds.Low.x, &bounds.High.x})
        if (*bound == 0.0f) *bound = FirstZeroInScan(FGrid, IndexMin, IndexMax, true);
    for (float* bound : {&bounds.Low.y, &bounds.High.y})
        if (*bound == 0.0f) *bound = FirstZeroInScan(FGrid, IndexMin, IndexMax, false);
    return bounds;
}

TCellQuad TGridCells::Quad(TPoint cell) const {
    return {Point(cell.x, cell.y), Point(cell.x + 1, cell.y), Point(cell.x + 1, cell.y + 1),
            Point(cell.x, cell.y + 1)};
}

bool TGridCells::Contains(TPoint cell, TVector2 p) const {
    return HasData(cell) && CornersContain(CellCorners(*this, cell), Shape(cell), D(p));
}

void TGridCells::SurveyCells() {
    FShapes.assign(static_cast<std::size_t>(FCellsI) * FCellsJ, TCellShape{});
    // Rows apart on workers of their own: each cell is written by one.
    ForEachBand(static_cast<std::size_t>(FCellsJ), RowsPerBand(), [&](std::size_t, std::size_t j0, std::size_t j1) {
        for (int32_t j = static_cast<int32_t>(j0); j < static_cast<int32_t>(j1); ++j)
            for (int32_t i = 0; i < FCellsI; ++i) FShapes[CellIndex({i, j})] = CornersShape(CellCorners(*this, {i, j}));
    });
}

namespace {

// Exact bits of an edge's two end points, the lower one first, so that an
// edge found from either side gives the same key.
struct TEdgeKey {
    std::array<uint32_t, 4> bits;
    bool operator==(const TEdgeKey&) const = default;
};
struct TEdgeKeyHash {
    std::size_t operator()(const TEdgeKey& key) const {
        std::size_t hash = 0;
        for (uint32_t b : key.bits) hash = hash * 1000003u ^ b;
        return hash;
    }
};
uint32_t Bits(float v) {
    if (v == 0.0f) v = 0.0f;  // -0 and +0 are one coordinate
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
TEdgeKey KeyOf(TVector2 a, TVector2 b) {
    if (std::pair(Bits(b.x), Bits(b.y)) < std::pair(Bits(a.x), Bits(a.y))) std::swap(a, b);
    return {{Bits(a.x), Bits(a.y), Bits(b.x), Bits(b.y)}};
}

}  // namespace

void TGridCells::GlueBoundaryEdges() {
    FGlued[0].assign(FCellsI, -1);
    FGlued[2].assign(FCellsI, -1);
    FGlued[1].assign(FCellsJ, -1);
    FGlued[3].assign(FCellsJ, -1);
    GlueSeams();
    GlueIdenticalEdges();
}

int32_t& TGridCells::GluedSlot(TPoint cell, TCellSide side) {
    const bool alongI = side == TCellSide::Bottom || side == TCellSide::Top;
    return FGlued[static_cast<int>(side)][static_cast<std::size_t>(alongI ? cell.x : cell.y)];
}

void TGridCells::Glue(TPoint ca, TCellSide a, TPoint cb, TCellSide b) {
    GluedSlot(ca, a) = static_cast<int32_t>(CellIndex(cb));
    GluedSlot(cb, b) = static_cast<int32_t>(CellIndex(ca));
}

double TGridCells::ShortestSide(TPoint cell) const {
    const TCorners c = CornersOf(Quad(cell));
    double shortest = 0;
    for (int k = 0; k < 4; ++k) {
        const TPointD side = Sub(c[(k + 1) % 4], c[k]);
        const double length = std::sqrt(Dot(side, side));
        if (length > 0 && (shortest == 0 || length < shortest)) shortest = length;
    }
    return shortest;
}

bool TGridCells::GlueWhenClose(TPoint ca, TCellSide a, TPoint cb, TCellSide b) {
    if (ca == cb || !HasData(ca) || !HasData(cb)) return false;
    if (GluedSlot(ca, a) >= 0 || GluedSlot(cb, b) >= 0) return false;
    const TCorners qa = CornersOf(Quad(ca)), qb = CornersOf(Quad(cb));
    const int ka = static_cast<int>(a), kb = static_cast<int>(b);
    const TPointD fromA = qa[ka], toA = qa[(ka + 1) % 4];
    const TPointD fromB = qb[kb], toB = qb[(kb + 1) % 4];
    const double tolerance = TSeams::kSeamTolerance * std::min(ShortestSide(ca), ShortestSide(cb));
    auto close = [&](TPointD p, TPointD q) {
        const TPointD d = Sub(p, q);
        return std::sqrt(Dot(d, d)) <= tolerance;
    };
    // A collapsed edge (the pole of a polar grid) leads nowhere.
    const TPointD edge = Sub(toA, fromA);
    if (!(Dot(edge, edge) > 0) || !close(fromA, toB) || !close(toA, fromB)) return false;
    Glue(ca, a, cb, b);
    return true;
}

// Side by side, cells of one orientation run along a shared edge in opposite
// directions: that is the order GlueWhenClose compares the end points in.
void TGridCells::GlueSeams() {
    if (FCellsI == 0 || FCellsJ == 0) return;
    const int32_t lastI = FCellsI - 1, lastJ = FCellsJ - 1;
    for (int32_t j = 0; j < FCellsJ && lastI > 0; ++j)
        FSeams.PeriodicI += GlueWhenClose({0, j}, TCellSide::Left, {lastI, j}, TCellSide::Right);
    for (int32_t i = 0; i < FCellsI && lastJ > 0; ++i)
        FSeams.PeriodicJ += GlueWhenClose({i, 0}, TCellSide::Bottom, {i, lastJ}, TCellSide::Top);
    for (int32_t i = 0; i < lastI - i; ++i) {
        FSeams.WakeCut += GlueWhenClose({i, 0}, TCellSide::Bottom, {lastI - i, 0}, TCellSide::Bottom);
        FSeams.WakeCut += GlueWhenClose({i, lastJ}, TCellSide::Top, {lastI - i, lastJ}, TCellSide::Top);
    }
}

void TGridCells::GlueIdenticalEdges() {
    struct TBoundaryEdge {
        TCellSide side;
        TPoint cell;
    };
    std::vector<TBoundaryEdge> edges;
    for (int32_t i = 0; i < FCellsI; ++i) {
        edges.push_back({TCellSide::Bottom, {i, 0}});
        edges.push_back({TCellSide::Top, {i, FCellsJ - 1}});
    }
    for (int32_t j = 0; j < FCellsJ; ++j) {
        edges.push_back({TCellSide::Left, {0, j}});
        edges.push_back({TCellSide::Right, {FCellsI - 1, j}});
    }
    std::unordered_map<TEdgeKey, std::size_t, TEdgeKeyHash> first;
    for (std::size_t n = 0; n < edges.size(); ++n) {
        const TBoundaryEdge& edge = edges[n];
        if (!HasData(edge.cell) || GluedSlot(edge.cell, edge.side) >= 0) continue;
        const TCellQuad q = Quad(edge.cell);
        const TVector2 corners[4] = {q.P00, q.P10, q.P11, q.P01};
        const int k = static_cast<int>(edge.side);
        const TVector2 a = corners[k], b = corners[(k + 1) % 4];
        if (a == b) continue;  // a collapsed edge leads nowhere
        const auto [found, inserted] = first.try_emplace(KeyOf(a, b), n);
        if (inserted) continue;
        const TBoundaryEdge& other = edges[found->second];
        if (other.cell == edge.cell || GluedSlot(other.cell, other.side) >= 0) continue;
        Glue(edge.cell, edge.side, other.cell, other.side);
        ++FSeams.Other;
    }
}

std::string SeamsText(const TSeams& seams, int32_t dimX, int32_t dimY) {
    std::string text;
    auto add = [&](int32_t count, const std::string& what) {
        if (count == 0) return;
        if (!text.empty()) text += ", ";
        text += what + " (" + std::to_string(count) + (count == 1 ? " edge)" : " edges)");
    };
    add(seams.PeriodicI, "i = 0 with i = " + std::to_string(dimX - 1));
    add(seams.PeriodicJ, "j = 0 with j = " + std::to_string(dimY - 1));
    add(seams.WakeCut, "the cut i with " + std::to_string(dimX - 1) + " - i");
    add(seams.Other, "other boundary edges");
    return text.empty() ? "none" : text;
}

std::optional<TPoint> TGridCells::Neighbour(TPoint cell, TCellSide side) const {
    static constexpr TPoint kStep[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const int k = static_cast<int>(side);
    const TPoint next{cell.x + kStep[k].x, cell.y + kStep[k].y};
    if (IsCell(next)) {
        if (HasData(next)) return next;
        return std::nullopt;
    }
    const int32_t along = (side == TCellSide::Bottom || side == TCellSide::Top) ? cell.x : cell.y;
    const int32_t glued = FGlued[k][static_cast<std::size_t>(along)];
    if (glued < 0) return std::nullopt;
    return CellAt(static_cast<std::size_t>(glued));
}

namespace {

// The neighbour across the edge p lies farthest beyond (signed distance),
// into a cell if there is such an edge; nothing when p lies beyond boundary
// edges only. The distances are measured only when p lies beyond two or more
// edges into cells: the common case, a position beyond one edge, needs no
// square root, and a depth beyond an edge has the sign of the distance.
std::optional<TPoint> NextInWalk(const TGridCells& cells, TPoint cell, const TCorners& c, const TEdgeDepths& depth) {
    std::array<std::optional<TPoint>, 4> across;
    int crossings = 0, last = -1;
    for (int k = 0; k < 4; ++k) {
        if (depth[k] <= 0) continue;
        across[k] = cells.Neighbour(cell, static_cast<TCellSide>(k));
        if (!across[k]) continue;
        ++crossings;
        last = k;
    }
    if (crossings <= 1) return last < 0 ? std::nullopt : across[last];
    double deepest = 0;
    std::optional<TPoint> next;
    for (int k = 0; k < 4; ++k) {
        if (!across[k]) continue;
        const TPointD a = c[k], b = c[(k + 1) % 4];
        const double beyond = depth[k] / std::sqrt(Dot(Sub(b, a), Sub(b, a)));
        if (beyond > deepest) {
            deepest = beyond;
            next = across[k];
        }
    }
    return next;
}

bool IndexNeighbours(TPoint a, TPoint b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) == 1; }

}  // namespace

TCellWalk TGridCells::Walk(TPoint From, TVector2 p) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {TWalkOutcome::LeftGrid, From, {}};
    if (!HasData(From)) return Locate(p);
    const TPointD point = D(p);
    TPoint cell = From;
    std::optional<TPoint> previous;
    for (int32_t step = 0; step < kMaxWalkSteps; ++step) {
        const TCellShape shape = Shape(cell);
        const int orientation = shape.Orientation;
        if (orientation == 0) return {TWalkOutcome::Lost, cell, {}};
        const TCorners c = CellCorners(*this, cell);
        const TEdgeDepths depth = EdgeDepths(c, orientation, point);
        const bool holds = shape.Reflex < 0 ? ConvexCellHolds(depth) : CornersContain(c, shape, point);
        if (holds) return {TWalkOutcome::Inside, cell, CornersCoordinates(c, point)};
        const std::optional<TPoint> next = NextInWalk(*this, cell, c, depth);
        if (!next) return {TWalkOutcome::LeftGrid, cell, {}};
        // Two edges joined within the seams' tolerance leave a sliver
        // between them that neither cell holds: a position in it, sent back
        // across the seam it just crossed, is taken in the cell it is in.
        if (previous && *next == *previous && !IndexNeighbours(cell, *next))
            return {TWalkOutcome::Inside, cell, CornersCoordinates(c, point)};
        previous = cell;
        cell = *next;
    }
    return {TWalkOutcome::Lost, cell, {}};
}

// ---------------------------------------------------------------------------
// Finding without walking, on a grid whose cells tile a convex region.

namespace {

double Norm1(TPointD v) { return std::fabs(v.x) + std::fabs(v.y); }

// Far smaller than any cell of a real grid, relative to its coordinates, and
// far larger than what rounding adds to an orientation.
constexpr double kClearMargin = 0x1p-40;
constexpr double kHoldMargin = 0x1p-34;

// Every corner turns the way orientation says by more than the rounding of
// the orientation test of its three points could make up, whichever of them
// the test starts from, and the sine of its angle is at least sine: no
// corner is a sliver or nearly flat. Near a sliver's tip the tests of its
// edges could round to holding a point that lies well outside it.
bool CornersClearlyOpen(const TCorners& c, int orientation, double sine) {
    const double size[4] = {Norm1(c[0]), Norm1(c[1]), Norm1(c[2]), Norm1(c[3])};
    for (int k = 0; k < 4; ++k) {
        const int before = (k + 3) % 4, after = (k + 1) % 4;
        const TPointD in = Sub(c[k], c[before]), out = Sub(c[after], c[k]), across = Sub(c[after], c[before]);
        const double scale = (Norm1(in) + Norm1(across)) * (size[before] + size[k] + size[after]);
        if (!(orientation * Cross(in, across) > kClearMargin * scale)) return false;
        const double turn = orientation * Cross(in, out);
        if (!(turn > 0 && turn * turn >= sine * sine * Dot(in, in) * Dot(out, out))) return false;
    }
    return true;
}

}  // namespace

// Strictly convex cells that all turn one way cover the plane around every
// inner grid point once: their angles there are each below a half turn, so
// they add up to one full turn, not two.
bool TGridCells::CellsStrictlyConvex() const {
    constexpr double kLeastCellCornerSine = 0x1p-8;
    const int orientation = FShapes.front().Orientation;
    if (orientation == 0) return false;
    std::vector<char> bandConvex(BandCount(static_cast<std::size_t>(FCellsJ), RowsPerBand()), 1);
    ForEachBand(static_cast<std::size_t>(FCellsJ), RowsPerBand(), [&](std::size_t band, std::size_t j0, std::size_t j1) {
        for (auto j = static_cast<int32_t>(j0); j < static_cast<int32_t>(j1); ++j) {
            const TCellShape* shapes = ShapesOfRow(j);
            for (int32_t i = 0; i < FCellsI; ++i) {
                const TCellShape shape = shapes[i];
                if (!shape.Finite || shape.Orientation != orientation || shape.Reflex >= 0 ||
                    !CornersClearlyOpen(CellCorners(*this, {i, j}), orientation, kLeastCellCornerSine)) {
                    bandConvex[band] = 0;
                    return;
                }
            }
        }
    });
    return std::all_of(bandConvex.begin(), bandConvex.end(), [](char convex) { return convex != 0; });
}

// The outline is four sides, each from one corner grid point to the next.
// When every side's points keep within a distance from its chord and move
// steadily along it, and the chords make a quadrilateral with clear
// corners, the grid covers its region once, and the line of any boundary
// edge stays within the inset of its side's chord across the whole region:
// a position farther inside every chord is beyond no boundary edge, so no
// walk towards it can leave the grid.
void TGridCells::SurveyOutline() const {
    // The least sine of the angle between two chords at a corner, and the
    // least room inside the insets, as a share of the region's extent.
    constexpr double kLeastCornerSine = 0.1, kLeastRoom = 0.01;
    if (FShapes.empty() || FSeams.Any() || !CellsStrictlyConvex()) return;
    const int orientation = FShapes.front().Orientation;
    const TPoint corners[4] = {{0, 0}, {FCellsI, 0}, {FCellsI, FCellsJ}, {0, FCellsJ}};
    TCorners chordEnds;
    for (int k = 0; k < 4; ++k) chordEnds[k] = D(Point(corners[k].x, corners[k].y));
    if (!CornersClearlyOpen(chordEnds, orientation, kLeastCornerSine)) return;
    const TPointBounds box = PointBounds({0, 0}, {FCellsI, FCellsJ});
    const TPointD low = D(box.Low), high = D(box.High);
    const double extent = Norm1(Sub(high, low));
    const double magnitude = std::max(std::fabs(low.x), std::fabs(high.x)) + std::max(std::fabs(low.y), std::fabs(high.y));
    TOutline outline;
    for (int k = 0; k < 4; ++k) {
        const TPoint from = corners[k], to = corners[(k + 1) % 4];
        const TPointD a = chordEnds[k], b = chordEnds[(k + 1) % 4], chord = Sub(b, a);
        const double length = std::sqrt(Dot(chord, chord));
        const int32_t steps = std::abs(to.x - from.x) + std::abs(to.y - from.y);
        const TPoint step{(to.x - from.x) / steps, (to.y - from.y) / steps};
        double deviation = 0, shortest = std::numeric_limits<double>::infinity();
        TPointD previous = a;
        for (int32_t n = 1; n <= steps; ++n) {
            const TPointD q = D(Point(from.x + n * step.x, from.y + n * step.y));
            const TPointD edge = Sub(q, previous);
            if (!(Dot(edge, chord) > 0)) return;
            deviation = std::max(deviation, std::fabs(Orientation(a, b, q)) / length);
            shortest = std::min(shortest, std::sqrt(Dot(edge, edge)));
            previous = q;
        }
        // A boundary edge's ends lie within deviation of the chord, so its
        // line turns from the chord's by at most 2 deviation / its length;
        // doubled against rounding, and a margin for the rounding of the
        // test itself.
        const double inset = 2 * deviation * (1 + 2 * extent / shortest) + kClearMargin * magnitude;
        // Sides that bend (a bump, a curved wall) leave no room inside.
        if (!(inset < kLeastRoom * extent)) return;
        outline.Inward[k] = {-orientation * chord.y / length, orientation * chord.x / length};
        outline.Threshold[k] = Dot(outline.Inward[k], a) + inset;
    }
    // Corners and positions inside the outline have coordinates of at most
    // magnitude each. Wider than the corners' margin: a point this far
    // inside a cell lies farther from every other cell, even at the tip of
    // its sharpest corner, than their tests could round.
    outline.Margin = kHoldMargin * magnitude;
    outline.Orientation = orientation;
    FOutline = outline;
}

bool TGridCells::TilesConvexRegion() const {
    std::call_once(FOutlineSurveyed, [this] { SurveyOutline(); });
    return FOutline.Orientation != 0;
}

std::optional<TPoint> TGridCells::PredictedCell(TPoint From, const TCorners& c, TPointD p) const {
    const TPointD alongI = Sub(c[1], c[0]), alongJ = Sub(c[3], c[0]), offset = Sub(p, c[0]);
    // A guess: one division for both offsets.
    const double perArea = 1 / Cross(alongI, alongJ);
    const double s = Cross(offset, alongJ) * perArea, t = Cross(alongI, offset) * perArea;
    constexpr double kFarthest = 16;  // cells; a guess farther away is walked to
    if (!(std::fabs(s) < kFarthest && std::fabs(t) < kFarthest)) return std::nullopt;
    const TPoint cell{From.x + static_cast<int32_t>(std::floor(s)), From.y + static_cast<int32_t>(std::floor(t))};
    if (cell == From || !IsCell(cell)) return std::nullopt;
    return cell;
}

// Clearly inside the outline, so that no walk leaves the grid on its way,
// and clearly inside the cell, so that no other cell's test can find p.
bool TGridCells::ClearlyHolds(TPoint cell, TPointD p) const {
    for (int k = 0; k < 4; ++k)
        if (!(Dot(FOutline.Inward[k], p) > FOutline.Threshold[k])) return false;
    const TCorners c = CellCorners(*this, cell);
    const int orientation = FOutline.Orientation;
    for (int k = 0; k < 4; ++k) {
        const TPointD a = c[k], b = c[(k + 1) % 4];
        const double scale = Norm1(Sub(b, a)) + Norm1(Sub(p, a));
        if (!(orientation * Orientation(a, b, p) > FOutline.Margin * scale)) return false;
    }
    return true;
}

TCellWalk TGridCells::Find(TPoint From, TVector2 p) const {
    if (TilesConvexRegion() && IsCell(From) && std::isfinite(p.x) && std::isfinite(p.y)) {
        const TPointD point = D(p);
        const TCorners c = CellCorners(*this, From);
        // The walk's own first look: every cell is convex.
        if (ConvexCellHolds(EdgeDepths(c, FOutline.Orientation, point)))
            return {TWalkOutcome::Inside, From, CornersCoordinates(c, point)};
        const std::optional<TPoint> target = PredictedCell(From, c, point);
        if (target && ClearlyHolds(*target, point))
            return {TWalkOutcome::Inside, *target, CornersCoordinates(CellCorners(*this, *target), point)};
    }
    const TCellWalk walk = Walk(From, p);
    // A step longer than the walk's bound looks the position up instead.
    return walk.Outcome == TWalkOutcome::Lost ? Locate(p) : walk;
}

// ---------------------------------------------------------------------------
// Bucket index: a uniform grid of buckets over the box of all finite grid
// points.

// Where the buckets lie, copied out of the index so that the counters the
// loops write cannot alias it. Any monotone map from coordinates to columns
// and rows will do as long as filling and looking up share it: one product
// per coordinate. Column and Row clamp into the index, for points of the
// box of all finite points.
struct TGridCells::TBucketGrid {
    double BoxX, BoxY, PerUnitX, PerUnitY;
    int32_t X, Y;

    double ColumnOf(double x) const { return std::floor((x - BoxX) * PerUnitX); }
    double RowOf(double y) const { return std::floor((y - BoxY) * PerUnitY); }
    int32_t Column(double x) const { return std::clamp(static_cast<int32_t>(ColumnOf(x)), 0, X - 1); }
    int32_t Row(double y) const { return std::clamp(static_cast<int32_t>(RowOf(y)), 0, Y - 1); }
    std::size_t Index(int32_t column, int32_t row) const {
        return static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * static_cast<std::size_t>(X);
    }
};

namespace {

// Cells per bucket, about. The cell Locate finds does not depend on the
// buckets' size (a cell that holds p is listed in p's bucket whatever its
// size); with a bucket per cell, a cell's box meets four to six buckets and
// the index of a large grid outgrows the caches, with one per four cells a
// bucket lists a few more cells and the index builds in half the time.
constexpr double kCellsPerBucket = 4;

// The buckets of one band of rows of cells: the first bucket its cells can
// meet and, per bucket from there on, how many of its cells meet it, then
// where the next of them goes.
struct TBandBuckets {
    std::size_t First = 0;
    std::vector<uint32_t> Slots;
};

}  // namespace

TGridCells::TBucketGrid TGridCells::BucketGrid() const {
    return {FBoxX, FBoxY, FBucketsPerUnitX, FBucketsPerUnitY, FBucketsX, FBucketsY};
}

void TGridCells::BuildBuckets() const {
    if (FShapes.empty()) return;
    const TPointBounds box = PointBounds({0, 0}, {FCellsI, FCellsJ});
    if (box.Empty) return;  // no finite point, so no cell with data
    constexpr int32_t kMaxBucketsPerSide = 4096;
    const double width = double{box.High.x} - box.Low.x, height = double{box.High.y} - box.Low.y;
    const double aspect = height > 0 && width > 0 ? width / height : 1.0;
    const double total = static_cast<double>(FShapes.size()) / kCellsPerBucket;
    auto side = [&](double v) { return static_cast<int32_t>(std::clamp(std::ceil(v), 1.0, double{kMaxBucketsPerSide})); };
    FBucketsX = width > 0 ? side(std::sqrt(total * aspect)) : 1;
    FBucketsY = height > 0 ? side(total / FBucketsX) : 1;
    FBoxX = box.Low.x, FBoxY = box.Low.y;
    FBucketsPerUnitX = width > 0 ? FBucketsX / width : 1.0;
    FBucketsPerUnitY = height > 0 ? FBucketsY / height : 1.0;
    FillBuckets();
}

// Bands of rows of cells count and fill on workers of their own, each into
// slots of its own over the buckets between those of its points' box: no
// counter is shared, and as each band's cells follow those of the band
// before, every bucket lists its cells in ascending index order.
void TGridCells::FillBuckets() const {
    const TBucketGrid grid = BucketGrid();
    const std::size_t buckets = static_cast<std::size_t>(grid.X) * static_cast<std::size_t>(grid.Y);
    auto forEachBucket = [&](int32_t i, int32_t j, auto&& visit) {
        const TCorners c = CellCorners(*this, {i, j});
        const double x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
        const double y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
        const int32_t firstColumn = grid.Column(x0), lastColumn = grid.Column(x1);
        for (int32_t row = grid.Row(y0), lastRow = grid.Row(y1); row <= lastRow; ++row)
            for (int32_t column = firstColumn; column <= lastColumn; ++column) visit(grid.Index(column, row));
    };
    auto forEachCellOfRows = [&](std::size_t j0, std::size_t j1, auto&& visit) {
        for (auto j = static_cast<int32_t>(j0); j < static_cast<int32_t>(j1); ++j) {
            const TCellShape* shapes = ShapesOfRow(j);
            for (int32_t i = 0; i < FCellsI; ++i)
                if (shapes[i].Finite) forEachBucket(i, j, [&](std::size_t b) { visit(CellIndex({i, j}), b); });
        }
    };
    const std::size_t rows = static_cast<std::size_t>(FCellsJ);
    std::vector<TBandBuckets> bands(BandCount(rows, RowsPerBand()));
    ForEachBand(rows, RowsPerBand(), [&](std::size_t band, std::size_t j0, std::size_t j1) {
        TBandBuckets& own = bands[band];
        const TPointBounds box = PointBounds({0, static_cast<int32_t>(j0)}, {FCellsI, static_cast<int32_t>(j1)});
        if (box.Empty) return;  // none of its cells has data
        own.First = grid.Index(grid.Column(box.Low.x), grid.Row(box.Low.y));
        own.Slots.assign(grid.Index(grid.Column(box.High.x), grid.Row(box.High.y)) - own.First + 1, 0);
        forEachCellOfRows(j0, j1, [&](std::size_t, std::size_t b) { ++own.Slots[b - own.First]; });
    });
    FBucketStart.assign(buckets + 1, 0);
    for (const TBandBuckets& band : bands)
        for (std::size_t b = 0; b < band.Slots.size(); ++b) FBucketStart[band.First + b + 1] += band.Slots[b];
    for (std::size_t b = 0; b < buckets; ++b) FBucketStart[b + 1] += FBucketStart[b];
    // Each band's slots become its fill positions, after the bands before it.
    std::vector<uint32_t> next(FBucketStart.begin(), FBucketStart.end() - 1);
    for (TBandBuckets& band : bands)
        for (std::size_t b = 0; b < band.Slots.size(); ++b)
            band.Slots[b] = std::exchange(next[band.First + b], next[band.First + b] + band.Slots[b]);
    FBucketCells.resize(FBucketStart[buckets]);
    ForEachBand(rows, RowsPerBand(), [&](std::size_t band, std::size_t j0, std::size_t j1) {
        TBandBuckets& own = bands[band];
        forEachCellOfRows(j0, j1, [&](std::size_t n, std::size_t b) {
            FBucketCells[own.Slots[b - own.First]++] = static_cast<uint32_t>(n);
        });
    });
}

std::optional<std::size_t> TGridCells::BucketOf(TVector2 p) const {
    if (FBucketsX == 0 || !std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    const TBucketGrid grid = BucketGrid();
    const double bx = grid.ColumnOf(p.x), by = grid.RowOf(p.y);
    // A point on the box's far side belongs to the last bucket.
    const double lastX = FBucketsX - 1, lastY = FBucketsY - 1;
    if (bx < 0 || by < 0 || bx > lastX + 1 || by > lastY + 1) return std::nullopt;
    return static_cast<std::size_t>(std::min(bx, lastX)) +
           static_cast<std::size_t>(std::min(by, lastY)) * static_cast<std::size_t>(FBucketsX);
}

TCellWalk TGridCells::Locate(TVector2 p) const {
    std::call_once(FBucketsBuilt, [this] { BuildBuckets(); });
    const std::optional<std::size_t> bucket = BucketOf(p);
    if (!bucket) return {};
    const TPointD point = D(p);
    // Cells are listed in ascending index order: the last that holds p is
    // the one with the larger (j, i). Only cells with data are listed.
    for (uint32_t n = FBucketStart[*bucket + 1]; n-- > FBucketStart[*bucket];) {
        const TPoint cell = CellAt(FBucketCells[n]);
        const TCorners c = CellCorners(*this, cell);
        if (CornersContain(c, Shape(cell), point)) return {TWalkOutcome::Inside, cell, CornersCoordinates(c, point)};
    }
    return {};
}

// ---------------------------------------------------------------------------

TCellField::TCellField(const TGridData& grid, const TDataSet& data)
    : FGrid(grid), FData(data), FStride(static_cast<std::size_t>(std::max(RecordStride(grid), 0))) {}

const float* TCellField::Record(int32_t i, int32_t j, int32_t k) const {
    if (i < 0 || i >= FGrid.DimX || j < 0 || j >= FGrid.DimY || k < 0 || static_cast<std::size_t>(k) >= FStride)
        return nullptr;
    const std::size_t index =
        (static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * static_cast<std::size_t>(FGrid.DimX)) * FStride + k;
    return index < FData.Length() ? FData.Values() + index : nullptr;
}

std::optional<float> TCellField::Value(TPoint cell, TVector2 local, int32_t k) const {
    const float* v00 = Record(cell.x, cell.y, k);
    const float* v10 = Record(cell.x + 1, cell.y, k);
    const float* v11 = Record(cell.x + 1, cell.y + 1, k);
    const float* v01 = Record(cell.x, cell.y + 1, k);
    if (!v00 || !v10 || !v11 || !v01) return std::nullopt;
    return BlendCorners(*v00, *v10, *v11, *v01, local);
}

std::optional<TVector2> TCellField::Velocity(TPoint cell, TVector2 local) const {
    // One bounds check for the whole cell, and the weights formed once for
    // both components; the same values as Value for components 0 and 1.
    if (FStride < 2 || cell.x < 0 || cell.y < 0 || cell.x + 1 >= FGrid.DimX || cell.y + 1 >= FGrid.DimY)
        return std::nullopt;
    const std::size_t row = static_cast<std::size_t>(FGrid.DimX) * FStride;
    const std::size_t i00 = (static_cast<std::size_t>(cell.x) + static_cast<std::size_t>(cell.y) *
                                                                   static_cast<std::size_t>(FGrid.DimX)) * FStride;
    const std::size_t i10 = i00 + FStride, i01 = i00 + row, i11 = i01 + FStride;
    if (i11 + 1 >= FData.Length()) return std::nullopt;
    const float* values = FData.Values();
    const double s = local.x, t = local.y;
    const double w00 = (1 - s) * (1 - t), w10 = s * (1 - t), w11 = s * t, w01 = (1 - s) * t;
    const double u = w00 * values[i00] + w10 * values[i10] + w11 * values[i11] + w01 * values[i01];
    const double v = w00 * values[i00 + 1] + w10 * values[i10 + 1] + w11 * values[i11 + 1] + w01 * values[i01 + 1];
    // Finite weights keep a corner that is no number or infinite in the sum
    // (a zero weight times it is no number), and finite floats cannot
    // overflow a double sum: the sum is finite exactly when every corner is.
    if (!std::isfinite(u) || !std::isfinite(v)) return std::nullopt;
    return TVector2{static_cast<float>(u), static_cast<float>(v)};
}
