#pragma once
// Double-precision kernels on the four corners of a grid cell, shared by the
// cell tests (dataset/cells.cpp) and the pixel raster (dataset/cellraster.cpp).
// A difference of two float coordinates is exact in double for every grid of
// sensible extent, and so is a product of two such differences, which keeps
// the signs of the orientation tests trustworthy.

#include <array>

namespace QuadGeometry {

struct TPointD {
    double x = 0, y = 0;
};

inline TPointD Sub(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
inline double Cross(TPointD a, TPointD b) { return a.x * b.y - a.y * b.x; }
inline double Dot(TPointD a, TPointD b) { return a.x * b.x + a.y * b.y; }
// Positive when p lies to the left of the directed line a -> b.
inline double Orientation(TPointD a, TPointD b, TPointD p) { return Cross(Sub(b, a), Sub(p, a)); }
inline int Sign(double v) { return (v > 0) - (v < 0); }

// Corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1): once around the cell.
using TCorners = std::array<TPointD, 4>;

// Twice the signed area (shoelace); positive for counter-clockwise corners.
inline double DoubleArea(const TCorners& c) {
    double sum = 0;
    for (int k = 0; k < 4; ++k) sum += Cross(c[k], c[(k + 1) % 4]);
    return sum;
}

// The corner whose turn goes against the cell's orientation, or -1 when the
// cell is convex (turns of zero, at a collapsed edge, count as convex). A
// self-crossing cell turns both ways twice and is treated like a cell whose
// reflex corner is (i, j). Either way the cell is then the union of the two
// triangles on the diagonal from that corner.
inline int ReflexCorner(const TCorners& c, int orientation) {
    int reflex = -1, count = 0;
    for (int k = 0; k < 4; ++k) {
        const double turn = Orientation(c[(k + 3) % 4], c[k], c[(k + 1) % 4]);
        if (Sign(turn) == -orientation) {
            reflex = k;
            ++count;
        }
    }
    return count <= 1 ? reflex : 0;
}

}  // namespace QuadGeometry
