#pragma once
// Cells of a structured grid as they really lie: the quadrilateral of the
// grid points (i, j), (i + 1, j), (i + 1, j + 1) and (i, j + 1), the test
// whether a point lies in it, the inverse bilinear map from grid coordinates
// to cell coordinates, the walk from a cell to the neighbour that holds a
// moving position, and the bilinear interpolation of a timestep inside a
// cell. Every consumer that samples a grid which is not axis-aligned
// rectilinear goes through here.
//
// Spaces: grid coordinates are those stored in the grid file; cell
// coordinates (s, t) run over the unit square of one cell, s along i and t
// along j, so (0, 0) is grid point (i, j) and (1, 1) grid point
// (i + 1, j + 1). A cell is named by its base grid point (i, j).
//
// Where cells overlap (a folded grid), the cell with the larger j wins, and
// for equal j the one with the larger i: Locate and the pixel raster
// (dataset/cellraster.h) both follow that rule, so the readout under a pixel
// names the cell that coloured it. A walk follows its own path and stops in
// the first cell that holds the position.

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dataset/quadgeometry.h"
#include "dataset/vis.h"
#include "geometry/matrix.h"
#include "geometry/prefetch.h"

// True when the grid is rectilinear in the plain sense every index-map
// shortcut relies on: x depends on i alone and strictly grows with it, y
// depends on j alone and strictly grows with it. Checked exactly, point by
// point (a NaN fails). A grid without points in a direction passes it
// vacuously; a point array shorter than DimX * DimY fails.
bool IsAxisAlignedRectilinear(const TGridData& grid);

// The least and greatest coordinates of the finite grid points in the index
// range IndexMin .. IndexMax (inclusive, inside the grid); Empty when it
// holds none.
struct TPointBounds {
    TVector2 Low, High;
    bool Empty = true;
};
TPointBounds FinitePointBounds(const TGridData& grid, TPoint IndexMin, TPoint IndexMax);

// The four corners of a cell in grid coordinates, in walking order around
// the cell: (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1).
struct TCellQuad {
    TVector2 P00, P10, P11, P01;
};

// The sides of a cell, in the order of its corners: side k runs from corner
// k to corner k + 1.
enum class TCellSide : uint8_t { Bottom = 0, Right = 1, Top = 2, Left = 3 };

// What point tests and scan conversion need of a cell's shape, worked out
// once per grid: both survive every affine map (a map that flips the plane
// flips the orientation). One byte, so that the shapes of a large grid take
// a third of the memory (and cache) three bytes would.
struct TCellShape {
    int8_t Orientation : 2 = 0;  // +1 counter-clockwise corners, -1 clockwise, 0 no area or no data
    int8_t Reflex : 3 = -1;      // the corner whose turn goes against the orientation, -1 when convex
    bool Finite : 1 = false;     // all four corners finite: the cell has data
};
static_assert(sizeof(TCellShape) == 1);
TCellShape ShapeOf(const TCellQuad& quad);

// Bilinear map from cell coordinates to grid coordinates.
TVector2 QuadPoint(const TCellQuad& quad, TVector2 local);

// True when p lies in the closed quadrilateral (edges included). A convex
// cell is the intersection of its four edge half-planes; a cell with a
// reflex corner is split into two triangles along the diagonal through that
// corner. A cell of no area contains nothing.
bool QuadContains(const TCellQuad& quad, TVector2 p);

// Inverse bilinear map: the cell coordinates of p, for p in the cell. Exact
// at the four corners, continuous across edges (on an edge it depends on the
// edge's two end points only), and robust where opposite edges are (nearly)
// parallel or an edge has collapsed to a point. The result always lies in
// the unit square; for p outside the cell it is a nearby point of the cell.
TVector2 QuadCoordinates(const TCellQuad& quad, TVector2 p);

// Bilinear blend of four corner values at cell coordinates (s, t); exact at
// the corners. Any non-finite corner value gives "no data".
std::optional<float> BlendCorners(float v00, float v10, float v11, float v01, TVector2 local);

// The boundary edges the cells of a grid joined, counted in pairs of
// edges. A real mesher writes a seam's repeated points with round-off (a y
// of -2.4e-16 r where the first column holds 0), so two edges join where
// their end points coincide within kSeamTolerance of the local cell size.
struct TSeams {
    static constexpr double kSeamTolerance = 1e-3;
    int32_t PeriodicI = 0;  // i = 0 with i = max, row by row: the seam of an O-grid
    int32_t PeriodicJ = 0;  // j = 0 with j = max, column by column
    int32_t WakeCut = 0;    // j = 0 (or j = max) with itself, i with max - i: the cut of a C-grid
    int32_t Other = 0;      // any other pair of boundary edges with the very same end points
    bool Any() const { return PeriodicI + PeriodicJ + WakeCut + Other > 0; }
};
// What seams joins, for the data set summary: "none", or for example
// "i = 0 with i = 128 (47 edges)"; dimX and dimY are the grid's.
std::string SeamsText(const TSeams& seams, int32_t dimX, int32_t dimY);

// How a walk ended.
enum class TWalkOutcome : uint8_t {
    Inside,    // Cell holds the position; Local is its cell coordinates
    LeftGrid,  // the position lies beyond a boundary edge of Cell (or beyond
               // an edge into a cell without finite corners, or the grid has
               // no cell at all)
    Lost,      // the step bound was reached without finding the cell
};

struct TCellWalk {
    TWalkOutcome Outcome = TWalkOutcome::LeftGrid;
    TPoint Cell;      // the cell reached (the last one tried when not Inside)
    TVector2 Local;   // cell coordinates of the position when Inside
};

// The cells of one grid, with what finding a cell needs built once per grid:
// the shape of each cell and whether its corners are all finite, the neighbours across
// boundary edges that coincide with another boundary edge (the seam of an
// O-type grid, the cut of a C-type grid) and a bucket index for points that
// come without a nearby cell (when first needed). Building costs O(cells), on
// several threads for a large grid; holds a share of the
// grid's point array.
class TGridCells {
public:
    // Walks longer than this end as Lost; steps along a streamline move a
    // cell or two.
    static constexpr int32_t kMaxWalkSteps = 64;

    explicit TGridCells(const TGridData& grid);

    const TGridData& Grid() const { return FGrid; }
    int32_t CellsI() const { return FCellsI; }  // cells along i (DimX - 1, or 0)
    int32_t CellsJ() const { return FCellsJ; }
    bool IsCell(TPoint cell) const {
        return cell.x >= 0 && cell.x < FCellsI && cell.y >= 0 && cell.y < FCellsJ;
    }
    // All four corners finite; a cell without is never entered or drawn.
    bool HasData(TPoint cell) const { return IsCell(cell) && FShapes[CellIndex(cell)].Finite; }
    TCellQuad Quad(TPoint cell) const;
    // x and y of grid point (i, j), for 0 <= i <= CellsI() and 0 <= j <= CellsJ().
    TVector2 Point(int32_t i, int32_t j) const {
        const TVector3& p = FPoints[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * FDimX];
        return {p.x, p.y};
    }

    TCellShape Shape(TPoint cell) const { return FShapes[CellIndex(cell)]; }
    // The shapes of cells (0, j) ... (CellsI() - 1, j).
    const TCellShape* ShapesOfRow(int32_t j) const { return FShapes.data() + CellIndex({0, j}); }
    bool Contains(TPoint cell, TVector2 p) const;

    // From cell From, moves to the neighbour across the edge that p lies
    // farthest beyond, until a cell holds p: at most kMaxWalkSteps steps,
    // each a look at one cell. An edge into another cell is preferred to a
    // boundary edge, so a position that has only cut a grid corner walks on;
    // a position beyond boundary edges only has left the grid. A From that
    // names no cell with data starts with Locate.
    TCellWalk Walk(TPoint From, TVector2 p) const;
    // Walk, and Locate where the walk is Lost: what a trace takes as the
    // cell of its next position. On a grid whose cells tile a convex
    // region without folds (TilesConvexRegion), a position clearly inside
    // the cell that From's edges point to, and clearly inside the region,
    // is taken there without walking: no other cell holds it, and no walk
    // towards it can leave the grid, so every walk ends there.
    TCellWalk Find(TPoint From, TVector2 p) const;
    // Every cell has data, is strictly convex without a sliver or flat
    // corner and turns the same way, no edges are glued, and the grid's
    // outline is four nearly straight sides (see TOutline) around a convex
    // quadrilateral with open corners. Worked out, on several threads, by
    // the first Find.
    bool TilesConvexRegion() const;

    // The cell that holds p, found through the bucket index (the larger
    // (j, i) where cells overlap), or LeftGrid when no cell holds it.
    TCellWalk Locate(TVector2 p) const;
    // Grid points from which on a trace pays for fetching its cells ahead:
    // with fewer, the points and records of a grid (a few megabytes) stay in
    // a core's caches, and working out which cells to fetch costs more than
    // it saves. A grid of 1024 x 512 points already gains on a busy machine,
    // whose other work leaves little of the shared cache.
    static constexpr std::size_t kPrefetchPoints = std::size_t{1} << 18;
    bool WorthPrefetching() const { return FDimX * (static_cast<std::size_t>(FCellsJ) + 1) >= kPrefetchPoints; }
    // Asks the processor to fetch what a walk reads of cell (i, j), its two
    // rows of corners and its shape, ahead of the walk; the indices are
    // clamped into the grid and nothing is read. On a large grid the rows of
    // a cell lie a whole row of points apart and are rarely in cache when a
    // trace arrives.
    void PrefetchCell(int64_t i, int64_t j) const {
        if (FCellsI == 0 || FCellsJ == 0) return;
        const auto column = static_cast<std::size_t>(std::clamp<int64_t>(i, 0, FCellsI - 1));
        const auto row = static_cast<std::size_t>(std::clamp<int64_t>(j, 0, FCellsJ - 1));
        const std::size_t index = column + row * FCellsI;
        const std::size_t point = column + row * FDimX;
        Prefetch::Line(FPoints + point);
        Prefetch::Line(FPoints + point + FDimX);
        Prefetch::Line(FShapes.data() + index);
    }
    // FinitePointBounds over IndexMin .. IndexMax (inside the grid), to the
    // bit: from the bounds of blocks of points worked out once, so that a
    // placement over the part of a large grid in view does not look at
    // every point of it.
    TPointBounds PointBounds(TPoint IndexMin, TPoint IndexMax) const;

    // Neighbour of cell across side; nothing across a boundary edge that is
    // not glued to another one, or when the neighbour has no data.
    std::optional<TPoint> Neighbour(TPoint cell, TCellSide side) const;
    // The boundary edges glued to each other, found once with the cells.
    const TSeams& Seams() const { return FSeams; }

private:
    std::size_t CellIndex(TPoint cell) const {
        return static_cast<std::size_t>(cell.x) + static_cast<std::size_t>(cell.y) * FCellsI;
    }
    TPoint CellAt(std::size_t index) const {
        return {static_cast<int32_t>(index % FCellsI), static_cast<int32_t>(index / FCellsI)};
    }
    void SurveyCells();
    void GlueBoundaryEdges();
    void GlueSeams();
    void GlueIdenticalEdges();
    // Glues side a of cell ca to side b of cell cb when both are free and
    // their end points, a's from and to against b's to and from, coincide
    // within the seams' tolerance; true when glued.
    bool GlueWhenClose(TPoint ca, TCellSide a, TPoint cb, TCellSide b);
    void Glue(TPoint ca, TCellSide a, TPoint cb, TCellSide b);
    int32_t& GluedSlot(TPoint cell, TCellSide side);
    // The shortest side of non-zero length of a cell with data; 0 when it has none.
    double ShortestSide(TPoint cell) const;
    void BuildBuckets() const;
    bool CellsStrictlyConvex() const;
    void SurveyOutline() const;
    // The cell that the edges at From's base point, taken as a
    // parallelogram, point p to; nothing when that is From itself or far
    // away. c holds From's corners.
    std::optional<TPoint> PredictedCell(TPoint From, const QuadGeometry::TCorners& c, QuadGeometry::TPointD p) const;
    bool ClearlyHolds(TPoint cell, QuadGeometry::TPointD p) const;
    void FillBuckets() const;
    // Rows of cells a worker takes on at least.
    std::size_t RowsPerBand() const;
    void BuildBlockBounds();
    // Where the buckets lie, and the one formula of a point's bucket.
    struct TBucketGrid;
    TBucketGrid BucketGrid() const;
    std::optional<std::size_t> BucketOf(TVector2 p) const;

    TGridData FGrid;
    const TVector3* FPoints = nullptr;
    std::size_t FDimX = 0;
    int32_t FCellsI = 0, FCellsJ = 0;
    // Per cell, what a walk looks at first: whether it has data, and its shape.
    std::vector<TCellShape> FShapes;
    // Per boundary cell and side, the glued cell's index or -1; indexed by
    // i for Bottom and Top, by j for Left and Right.
    std::vector<int32_t> FGlued[4];
    TSeams FSeams;
    // Bucket index over the box of all finite points: FBucketStart[b] ..
    // FBucketStart[b + 1] in FBucketCells are the cells (in ascending index
    // order) whose bounding boxes meet bucket b. Built by the first Locate:
    // a frame that only draws cells never needs it.
    mutable std::once_flag FBucketsBuilt;
    mutable double FBoxX = 0, FBoxY = 0, FBucketsPerUnitX = 1, FBucketsPerUnitY = 1;
    mutable int32_t FBucketsX = 0, FBucketsY = 0;
    mutable std::vector<uint32_t> FBucketStart;
    mutable std::vector<uint32_t> FBucketCells;
    // The outline of a grid that tiles a convex region: per side, the unit
    // normal of the chord from corner point to corner point, pointing
    // inwards, and how far along it a position must lie to be beyond no
    // boundary edge's line.
    struct TOutline {
        std::array<QuadGeometry::TPointD, 4> Inward;
        std::array<double, 4> Threshold;
        double Margin = 0;    // per unit of edge and offset, against rounding
        int Orientation = 0;  // of the cells; 0: not a convex tiling
    };
    mutable std::once_flag FOutlineSurveyed;
    mutable TOutline FOutline;
    // Bounds of the finite points of each block of kBoundsBlock x
    // kBoundsBlock grid points, block row after block row.
    static constexpr int32_t kBoundsBlock = 16;
    int32_t FBlocksX = 0, FBlocksY = 0;
    std::vector<TPointBounds> FBlockBounds;
};

// One timestep's values interpolated inside the cells of its grid. Holds
// shares of the grid's and the timestep's arrays. A record missing from a
// short array reads as no data.
class TCellField {
public:
    TCellField(const TGridData& grid, const TDataSet& data);

    // Component k at cell coordinates local of cell; no data outside the
    // grid, past the record, or where a corner value is not finite.
    std::optional<float> Value(TPoint cell, TVector2 local, int32_t k) const;
    // Components 0 and 1, the velocity.
    std::optional<TVector2> Velocity(TPoint cell, TVector2 local) const;

private:
    const float* Record(int32_t i, int32_t j, int32_t k) const;

    TGridData FGrid;
    TDataSet FData;
    std::size_t FStride = 0;
};
