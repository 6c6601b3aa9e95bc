/*
 * Checks that RasteriseCells names, for each pixel of a frame, the grid cell under it. A TFrame
 * turns its box into the matrix handed to the rasteriser and maps pixels back through that same
 * matrix, so each pixel can be compared with an independent answer: an analytic outline of the
 * grid, TGridCells::Locate, the mirrored frame or a hand-built fold. The outline checks leave a
 * band around the boundaries undecided, where a pixel may go either way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "dataset/cellraster.h"
#include "cell_fixtures.h"

namespace {

// A frame of width x height pixels over the grid box [x0, x1] x [y0, y1],
// y up (row 0 at y1) when yUp, else y down.
struct TFrame {
    int32_t width, height;
    double x0, x1, y0, y1;
    bool yUp;

    // Divides by width - 1, not width, because pixels 0 and width - 1 fall on x0 and x1. With 820
    // pixels over -0.1 to 8.1 that is 819 / 8.2, about 99.9 pixels per unit.
    double ScaleX() const { return (width - 1) / (x1 - x0); }
    double ScaleY() const { return (height - 1) / (y1 - y0); }
    TMatrix3 GridToFrame() const {
        TMatrix3 m = MatIdentity();
        m.m[0][0] = static_cast<float>(ScaleX());
        m.m[0][2] = static_cast<float>(-x0 * ScaleX());
        // With y up the scale is negative and the offset puts y1 on row 0 and y0 on row height -
        // 1; with y down y0 lands on row 0.
        m.m[1][1] = static_cast<float>(yUp ? -ScaleY() : ScaleY());
        m.m[1][2] = static_cast<float>(yUp ? y1 * ScaleY() : -y0 * ScaleY());
        return m;
    }
    // Grid position of pixel (c, r), through the same matrix.
    TVector2 GridOf(const TMatrix3& m, int32_t c, int32_t r) const {
        // Undoes the matrix's float entries in double instead of going back to x0 and y1, so the
        // rounding of those entries does not part this position from the one the rasteriser works
        // with.
        return {static_cast<float>((c - static_cast<double>(m.m[0][2])) / m.m[0][0]),
                static_cast<float>((r - static_cast<double>(m.m[1][2])) / m.m[1][1])};
    }
    // The larger of the two spacings, so a margin counted in pixels is wide enough along both
    // axes.
    double PixelSize() const { return std::max(1 / ScaleX(), 1 / ScaleY()); }
};

// Where a pixel must lie: in a cell, in none, or too close to a boundary to say.
enum class TExpect { InCell, NoCell, Either };

struct TRasterCase {
    const char* name;
    std::function<TGridData()> grid;
    TFrame frame;
    std::function<TExpect(TVector2 p, double margin)> expect;
};

TExpect ChannelExpect(TVector2 p, double margin) {
    const double wall = ChannelWall(p.x);
    // Being outside by the margin on one side is enough for NoCell, while InCell needs the margin
    // on all four sides; what is left is the band around the outline.
    if (p.x < -margin || p.x > 8 + margin || p.y > 1 + margin || p.y < wall - margin) return TExpect::NoCell;
    if (p.x > margin && p.x < 8 - margin && p.y < 1 - margin && p.y > wall + margin) return TExpect::InCell;
    return TExpect::Either;
}

// Shared by the annulus grids and AnnulusExpect, since the polygon's depth depends on the column
// count: 97 columns give 96 chords, whose middles lie at cos(pi / 96), about 0.9995, of the
// radius.
constexpr int32_t kAnnulusColumns = 97;

TExpect AnnulusExpect(TVector2 p, double margin) {
    // The grid's rings are polygons inscribed in the circles.
    const double inscribed = std::cos(std::numbers::pi / (kAnnulusColumns - 1));
    const double r = std::hypot(p.x, p.y);
    // A ring's polygon wanders between its circle and inscribed times its radius. NoCell takes the
    // end of that span farther from the cells and InCell the nearer one, so the angle need not be
    // known.
    if (r < kAnnulusInnerRadius * inscribed - margin || r > 1 + margin) return TExpect::NoCell;
    if (r > kAnnulusInnerRadius + margin && r < inscribed - margin) return TExpect::InCell;
    return TExpect::Either;
}

void PrintTo(const TRasterCase& row, std::ostream* out) { *out << row.name; }

class CellRaster : public ::testing::TestWithParam<TRasterCase> {};

TEST_P(CellRaster, PixelsInCellsExactlyWhereTheGridIs) {
    const TRasterCase& row = GetParam();
    const TGridCells cells(row.grid());
    const TMatrix3 toFrame = row.frame.GridToFrame();
    TCellRaster raster;
    RasteriseCells(cells, toFrame, row.frame.width, row.frame.height, true, raster);
    ASSERT_EQ(raster.BasePoints.size(), static_cast<std::size_t>(row.frame.width) * row.frame.height);
    // In the 820 x 130 channel frame a pixel is about 0.010 units wide, so about 0.015 on either
    // side of the outline stays undecided.
    const double margin = 1.5 * row.frame.PixelSize();
    int inCell = 0, noCell = 0;
    for (int32_t r = 0; r < row.frame.height; ++r)
        for (int32_t c = 0; c < row.frame.width; ++c) {
            const TVector2 p = row.frame.GridOf(toFrame, c, r);
            const int32_t base = raster.BasePoint(c, r);
            const TExpect expect = row.expect(p, margin);
            if (expect == TExpect::NoCell) {
                ASSERT_EQ(base, kNoCellPixel) << "pixel " << c << ", " << r << " at " << p.x << ", " << p.y;
                ++noCell;
            }
            if (expect == TExpect::InCell) {
                ASSERT_NE(base, kNoCellPixel) << "pixel " << c << ", " << r << " at " << p.x << ", " << p.y;
                ++inCell;
            }
            // Pixels of the undecided band get past this line too when a cell was named for them,
            // so the round trip below covers them.
            if (base == kNoCellPixel) continue;
            // The cell named holds the pixel's position, and its cell
            // coordinates lead back there.
            const TCellQuad quad = cells.Quad(raster.CellOf(base));
            const TVector2 back = QuadPoint(quad, raster.Local[static_cast<std::size_t>(r) * row.frame.width + c]);
            ASSERT_NEAR(back.x, p.x, 1e-3 * row.frame.PixelSize()) << c << ", " << r;
            ASSERT_NEAR(back.y, p.y, 1e-3 * row.frame.PixelSize()) << c << ", " << r;
        }
    // Both kinds of pixel were seen in numbers.
    EXPECT_GT(inCell, row.frame.width * row.frame.height / 10);
    // Keeps the test from passing on an expectation that answers Either nearly everywhere: of 820
    // x 130 pixels more than 1066 must lie outside.
    EXPECT_GT(noCell, row.frame.width * row.frame.height / 100);
}

// The turned annulus can share AnnulusExpect because that looks at the radius and not at the
// angle.
INSTANTIATE_TEST_SUITE_P(
    Grids, CellRaster,
    ::testing::Values(
        TRasterCase{"BumpChannel", [] { return CellFieldGrid(TFieldKind::Channel, 320, 56); },
                    {820, 130, -0.1, 8.1, -0.1, 1.1, true}, ChannelExpect},
        TRasterCase{"BumpChannelYDown", [] { return CellFieldGrid(TFieldKind::Channel, 320, 56); },
                    {820, 130, -0.1, 8.1, -0.1, 1.1, false}, ChannelExpect},
        TRasterCase{"CoarseBumpChannelZoomed", [] { return CellFieldGrid(TFieldKind::Channel, 40, 8); },
                    {400, 300, 2.0, 4.5, -0.05, 0.6, true},
                    [](TVector2 p, double margin) {
                        // 40 points: the wall is a coarse polygon through wall points.
                        const double step = 8.0 / 39;
                        // The wall between two grid points is a straight line. At x 2.5 the
                        // quotient is 12.1875, so left is 12 steps, about 2.46, t is 0.1875, and
                        // the wall is 0.8125 of the left height plus 0.1875 of the right one.
                        const double left = std::floor(p.x / step) * step;
                        const double t = (p.x - left) / step;
                        const double wall = (1 - t) * ChannelWall(left) + t * ChannelWall(left + step);
                        if (p.y < wall - margin) return TExpect::NoCell;
                        if (p.y > wall + margin && p.y < 1 - margin) return TExpect::InCell;
                        return TExpect::Either;
                    }},
        TRasterCase{"AnnulusHole", [] { return CellFieldGrid(TFieldKind::Annulus, kAnnulusColumns, 20); },
                    {300, 300, -1.1, 1.1, -1.1, 1.1, true}, AnnulusExpect},
        TRasterCase{"RotatedAnnulus", [] { return CellFieldGrid(TFieldKind::Annulus, kAnnulusColumns, 20, 45); },
                    {257, 263, -1.05, 1.05, -1.05, 1.05, false}, AnnulusExpect}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellRaster, AgreesWithLocateAwayFromEdges) {
    const TGridCells cells(CellFieldGrid(TFieldKind::DoubleGyre, 129, 65, 30));
    const TFrame frame{500, 350, -0.3, 2.3, -0.6, 1.6, true};
    const TMatrix3 toFrame = frame.GridToFrame();
    TCellRaster raster;
    RasteriseCells(cells, toFrame, frame.width, frame.height, false, raster);
    EXPECT_TRUE(raster.Local.empty());
    int compared = 0;
    for (int32_t r = 0; r < frame.height; ++r)
        for (int32_t c = 0; c < frame.width; ++c) {
            const TVector2 p = frame.GridOf(toFrame, c, r);
            const TCellWalk located = cells.Locate(p);
            const int32_t base = raster.BasePoint(c, r);
            // No margin here: where Locate finds no cell the raster must name none, right up to
            // the grid's border.
            if (located.Outcome != TWalkOutcome::Inside) {
                EXPECT_EQ(base, kNoCellPixel) << c << ", " << r;
                continue;
            }
            // A pixel within rounding of an edge may go to either cell.
            const TVector2 l = located.Local;
            // The distance to the nearest side in cell coordinates: a local position of (0.3,
            // 0.99995) gives 0.00005 and is skipped.
            if (std::fmin(std::fmin(l.x, 1 - l.x), std::fmin(l.y, 1 - l.y)) < 1e-4f) continue;
            EXPECT_EQ(raster.CellOf(base), located.Cell) << c << ", " << r;
            ++compared;
        }
    EXPECT_GT(compared, frame.width * frame.height / 4);
}

TEST(CellRaster, FlippingTheFrameMirrorsTheRaster) {
    const TGridCells cells(CellFieldGrid(TFieldKind::DoubleGyre, 65, 33, 30));
    TFrame up{311, 207, -0.31, 2.27, -0.53, 1.49, true};
    TFrame down = up;
    // Same box and size with y reversed, so row r of one frame and row height - 1 - r of the other
    // lie at the same y: row 0 pairs with row 206.
    down.yUp = false;
    TCellRaster a, b;
    RasteriseCells(cells, up.GridToFrame(), up.width, up.height, false, a);
    RasteriseCells(cells, down.GridToFrame(), down.width, down.height, false, b);
    int differing = 0;
    for (int32_t r = 0; r < up.height; ++r)
        for (int32_t c = 0; c < up.width; ++c)
            differing += a.BasePoint(c, r) != b.BasePoint(c, up.height - 1 - r);
    // Only pixels on an edge to within rounding may change hands.
    EXPECT_LE(differing, 2);
}

TEST(CellRaster, FoldedCellsGiveTheLargerIndex) {
    // Columns at x = 0, 2, 1: the second cell folds back over the first.
    const TGridCells cells(MakeGrid(3, 2, {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0}, {1, 1, 0}}));
    TCellRaster raster;
    // One pixel per quarter unit, the grid's y down the frame.
    const TMatrix3 toFrame = MatScale(Vector2(4, 4));
    // The 12 x 6 frame reaches x 2.75 and y 1.25, past the grid's 2 and 1, so column 10 (x 2.5)
    // and row 5 (y 1.25) lie outside.
    RasteriseCells(cells, toFrame, 12, 6, false, raster);
    EXPECT_EQ(raster.BasePoint(2, 2), 0);   // x 0.5: the first cell alone
    EXPECT_EQ(raster.BasePoint(6, 2), 1);   // x 1.5: both, the second wins
    EXPECT_EQ(raster.BasePoint(4, 2), 1);   // x 1: on the second's edge
    EXPECT_EQ(raster.BasePoint(10, 2), kNoCellPixel);
    EXPECT_EQ(raster.BasePoint(2, 5), kNoCellPixel);
}

TEST(CellRaster, DegenerateTransformsAndSizesLeaveNoCells) {
    const TGridCells cells(CellFieldGrid(TFieldKind::Annulus, 17, 5));
    TCellRaster raster;
    // A zero x scale has no inverse; the raster must still come back at its full 20 x 10 size with
    // no cell in it. The calls share one raster, so nothing of an earlier result may show through.
    RasteriseCells(cells, MatScale(Vector2(0, 50)), 20, 10, true, raster);
    EXPECT_EQ(raster.BasePoints, std::vector<int32_t>(200, kNoCellPixel));
    TMatrix3 nan = MatScale(Vector2(50, 50));
    nan.m[0][2] = std::numeric_limits<float>::quiet_NaN();
    RasteriseCells(cells, nan, 20, 10, false, raster);
    EXPECT_EQ(raster.BasePoints, std::vector<int32_t>(200, kNoCellPixel));
    RasteriseCells(cells, MatScale(Vector2(50, 50)), 0, -3, false, raster);
    EXPECT_TRUE(raster.BasePoints.empty());
    // Far outside the frame: nothing to draw, nothing drawn.
    RasteriseCells(cells, MatTranslate(Vector2(1e9f, -1e9f)), 20, 10, false, raster);
    EXPECT_EQ(raster.BasePoints, std::vector<int32_t>(200, kNoCellPixel));
}

}  // namespace
