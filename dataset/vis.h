#pragma once
// The data set: the grid file (a 40-byte text header and one 12-byte point
// record per grid point), the headerless timestep files (one record of
// AdditionalFields + 3 floats per grid point) and the lookups and cell
// interpolation that every consumer of the field uses.
//
// Loaded grids and timesteps are immutable and shared: copying a TGridData or
// a TDataSet shares the arrays, which are released with their last holder.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/matrix.h"
#include "geometry/prefetch.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

inline constexpr std::size_t kGridHeaderSize = 40;
inline constexpr std::size_t kPointRecordSize = 12;
inline constexpr std::string_view kGridSignature = "SN4DB ";
inline constexpr int32_t kVelocityFieldCount = 3;  // u, v, w before the additional fields

// The six numbers of a grid file header.
struct TGridHeader {
    int32_t DimX = 0;              // grid points along i (columns)
    int32_t DimY = 0;              // grid points along j (rows)
    int32_t DimZ = 0;              // layers along k
    int32_t AdditionalFields = 0;  // scalar values per grid point after the velocity
    int32_t Timesteps = 0;         // announced, shown only
    float TimestepDelta = 0;       // shown only
};

// A loaded grid. Points holds DimX * DimY * DimZ records in file order, i
// running fastest; it is never changed after loading and shared by copies.
struct TGridData : TGridHeader {
    std::shared_ptr<const std::vector<TVector3>> Points;
    // x is longitude and y latitude, in degrees, and the velocity is eastward
    // and northward in m/s (dataset/geographic.h). Grid files never are.
    bool Geographic = false;

    std::size_t PointCount() const { return Points ? Points->size() : 0; }
    const TVector3* PointData() const { return Points ? Points->data() : nullptr; }
};

struct TRecordRanges;     // dataset/recordranges.h
class TTimestepArrays;    // dataset/timesteparrays.h

// One timestep: AdditionalFields + 3 floats per grid point, shared by copies,
// never changed after loading. It may carry the ranges of its values,
// measured once when it was loaded (see WithRanges).
class TDataSet {
public:
    TDataSet() = default;
    TDataSet(std::shared_ptr<const float[]> values, std::size_t length,
             std::shared_ptr<const TRecordRanges> ranges = nullptr)
        : FValues(std::move(values)), FLength(length), FRanges(std::move(ranges)) {}

    std::size_t Length() const { return FLength; }
    bool Empty() const { return FLength == 0; }
    const float* Values() const { return FValues.get(); }
    float operator[](std::size_t index) const { return FValues[index]; }
    // True when both share one array (or both are empty).
    bool SameArray(const TDataSet& other) const { return FValues == other.FValues; }
    // The ranges measured at loading; null when none were.
    const std::shared_ptr<const TRecordRanges>& Ranges() const { return FRanges; }
    const std::shared_ptr<const float[]>& SharedValues() const { return FValues; }

private:
    std::shared_ptr<const float[]> FValues;
    std::size_t FLength = 0;
    std::shared_ptr<const TRecordRanges> FRanges;
};

// Reverses the four bytes of a value as stored in a file.
float SwapFloatBytes(float stored);

// Parses the 40 header bytes. Raises "No correct header found!", the
// integer-conversion error naming the field's text, or a size error when the
// dimensions' products do not fit in 32 bits.
TGridHeader ParseGridHeader(std::span<const char, kGridHeaderSize> header);

// Number of bytes one timestep file of this grid holds.
std::int64_t TimestepFileSize(const TGridHeader& grid);
// Values per grid point record in a timestep file.
inline int32_t RecordStride(const TGridHeader& grid) {
    return grid.AdditionalFields + kVelocityFieldCount;
}

// Parses a whole grid file held in memory; name is used in messages.
TGridData ParseGrid(std::string_view bytes, bool Reverse, bool Hurricane,
                    const std::string& name = "grid data");
// Reads the grid file FileName.
TGridData LoadGrid(const std::string& FileName, bool Reverse, bool Hurricane);

// Builds a timestep from the bytes of a timestep file called FileName.
TDataSet ParseDataSet(std::string_view bytes, const TGridHeader& grid, bool Reverse,
                      bool Hurricane, const std::string& FileName);
// Reads the timestep file FileName of the given grid; into an array taken
// from arrays when given (dataset/timesteparrays.h).
TDataSet LoadDataSet(const std::string& FileName, const TGridHeader& grid, bool Reverse,
                     bool Hurricane, TTimestepArrays* arrays = nullptr);

// Coordinates of grid point (i, j) of the first layer; (0, 0, 0) outside the grid.
inline TVector3 GridPoint(const TGridData& grid, int32_t i, int32_t j) {
    if (i < 0 || i >= grid.DimX || j < 0 || j >= grid.DimY) return {};
    const std::size_t index = static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * grid.DimX;
    if (index >= grid.PointCount()) return {};
    return (*grid.Points)[index];
}

// Component k of grid point (i, j); 0 outside the grid or past the array.
inline float DataValue(const TGridData& grid, const TDataSet& data, int32_t i, int32_t j,
                       int32_t k) {
    if (i < 0 || i >= grid.DimX || j < 0 || j >= grid.DimY || k < 0) return 0.0f;
    const std::size_t index =
        (static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * grid.DimX) *
            static_cast<std::size_t>(RecordStride(grid)) +
        static_cast<std::size_t>(k);
    if (index >= data.Length()) return 0.0f;
    return data[index];
}

// True when the record of a grid point holds a velocity: u and v (its first
// two values) are both finite. Data sets mark land, walls and missing values
// with NaN or an infinity; such a point has no data, and no consumer draws,
// measures or follows anything there.
inline bool HasVelocity(const float* record) {
    return std::isfinite(record[0]) && std::isfinite(record[1]);
}

// Velocity at p in the cell with corners (i0, j0), (i1, j0), (i0, j1),
// (i1, j1), bilinear inside and held at the far edge or corner beyond it.
// A cell of zero extent with p on it raises the invalid-operation error.
TVector2 InterpolateVector(const TGridData& grid, const TDataSet& data, int32_t i0, int32_t i1,
                           int32_t j0, int32_t j1, TVector2 p);

// What the cell interpolation reads of its corners: the x and y of (i0, j0),
// the x of (i1, j0), the y of (i0, j1) and the four corner velocities.
struct TCellCorners {
    float X00 = 0, Y00 = 0;
    float X10 = 0;
    float Y01 = 0;
    TVector2 V00, V10, V01, V11;
};

// Raises the invalid-operation error of a weight 0 / 0.
[[noreturn]] void RaiseZeroExtentCell();

namespace CellInterpolation {

// part / extent for a point inside the cell; an extent of 0 (so part is 0
// too) is the invalid operation 0/0.
inline float Weight(float part, float extent) {
    if (extent == 0.0f) [[unlikely]]
        RaiseZeroExtentCell();
    return part / extent;
}

// True when p lies outside the closed interval between the cell's two
// coordinates a and b (either may be the larger): below both or above both.
// A NaN among them counts as inside, so that the weights carry it on.
inline bool IsOutside(float p, float a, float b) { return (p < a && p < b) || (p > a && p > b); }

// Weight(p0, e0), Weight(p1, e0), Weight(q0, e1), Weight(q1, e1) in one
// packed division, lane by lane exactly the scalar quotients.
inline std::array<float, 4> Weights4(float p0, float p1, float e0, float q0, float q1, float e1) {
    if (e0 == 0.0f || e1 == 0.0f) [[unlikely]]
        RaiseZeroExtentCell();
    std::array<float, 4> w;
#if defined(__SSE2__)
    _mm_storeu_ps(w.data(), _mm_div_ps(_mm_setr_ps(p0, p1, q0, q1), _mm_setr_ps(e0, e0, e1, e1)));
#else
    w = {p0 / e0, p1 / e0, q0 / e1, q1 / e1};
#endif
    return w;
}

inline TVector2 Blend(TVector2 a, float weightA, TVector2 b, float weightB) {
    return VecAdd(VecScale(a, weightA), VecScale(b, weightB));
}

// The answer for a cell with a corner without data.
inline constexpr TVector2 kMissingVelocity{std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::quiet_NaN()};

// True when any of the given corner velocities is not finite.
inline bool AnyMissing(std::initializer_list<TVector2> corners) {
    for (const TVector2 v : corners)
        if (!IsFiniteVector(v)) return true;
    return false;
}

}  // namespace CellInterpolation

// InterpolateCorners of a cell spanning both indices with p inside it along
// both (neither below nor above both of the cell's coordinates): the common
// case of a trace, all four weights in one division (see Weights4).
[[gnu::always_inline]] inline TVector2 InterpolateInsideCorners(const TCellCorners& c, TVector2 p) {
    using CellInterpolation::Blend;
    const float wx = std::fabs(c.X10 - c.X00), ax = std::fabs(p.x - c.X00), bx = std::fabs(c.X10 - p.x);
    const float wy = std::fabs(c.Y01 - c.Y00), ay = std::fabs(p.y - c.Y00), by = std::fabs(c.Y01 - p.y);
    const std::array<float, 4> w = CellInterpolation::Weights4(bx, ax, wx, by, ay, wy);
    const TVector2 lower = Blend(c.V00, w[0], c.V10, w[1]);
    const TVector2 upper = Blend(c.V01, w[0], c.V11, w[1]);
    return Blend(lower, w[2], upper, w[3]);
}

// The interpolation itself, on corners already read; SameI stands for
// i1 = i0 and SameJ for j1 = j0 (a cell collapsed along that index).
// Whether p lies beyond the cell is decided on the coordinates themselves,
// exactly: the sum of two rounded distances would exceed the extent for
// points well inside a thin cell and hold them at the far edge's value.
// Distances, weights, products and sums are each rounded to float.
// A cell with a corner velocity that is not finite has no data: the answer
// is not finite either (a blend carries the corner on; a point held at the
// far edge or corner is checked against the corners it does not read).
[[gnu::always_inline]] inline TVector2 InterpolateCorners(const TCellCorners& c, bool SameI, bool SameJ, TVector2 p) {
    using CellInterpolation::AnyMissing;
    using CellInterpolation::Blend;
    using CellInterpolation::IsOutside;
    using CellInterpolation::kMissingVelocity;
    using CellInterpolation::Weight;
    if (SameI && SameJ) return c.V00;

    const float wx = std::fabs(c.X10 - c.X00), ax = std::fabs(p.x - c.X00), bx = std::fabs(c.X10 - p.x);
    const float wy = std::fabs(c.Y01 - c.Y00), ay = std::fabs(p.y - c.Y00), by = std::fabs(c.Y01 - p.y);
    const bool outsideX = IsOutside(p.x, c.X00, c.X10);
    const bool outsideY = IsOutside(p.y, c.Y00, c.Y01);

    if (SameI) {
        if (outsideY) return AnyMissing({c.V00}) ? kMissingVelocity : c.V01;
        return Blend(c.V00, Weight(by, wy), c.V01, Weight(ay, wy));
    }
    if (SameJ) {
        if (outsideX) return AnyMissing({c.V00}) ? kMissingVelocity : c.V10;
        return Blend(c.V00, Weight(bx, wx), c.V10, Weight(ax, wx));
    }
    if (outsideX && outsideY) return AnyMissing({c.V00, c.V10, c.V01}) ? kMissingVelocity : c.V11;
    if (outsideX) {
        if (AnyMissing({c.V00, c.V01})) return kMissingVelocity;
        return Blend(c.V10, Weight(by, wy), c.V11, Weight(ay, wy));
    }
    if (outsideY) {
        if (AnyMissing({c.V00, c.V10})) return kMissingVelocity;
        return Blend(c.V01, Weight(bx, wx), c.V11, Weight(ax, wx));
    }
    return InterpolateInsideCorners(c, p);
}

// InterpolateCorners of a cell spanning both indices, out of line.
TVector2 InterpolateCornersBeyond(const TCellCorners& c, TVector2 p);

// InterpolateCorners of a cell spanning both indices: a point inside it
// inline, one beyond it out of line.
[[gnu::always_inline]] inline TVector2 InterpolateSpanningCorners(const TCellCorners& c, TVector2 p) {
    using CellInterpolation::IsOutside;
    if (IsOutside(p.x, c.X00, c.X10) || IsOutside(p.y, c.Y00, c.Y01)) [[unlikely]]
        return InterpolateCornersBeyond(c, p);
    return InterpolateInsideCorners(c, p);
}

// GridPoint, the velocity and InterpolateVector of one grid and one timestep
// for callers that sample them many times: the array sizes are checked once,
// so a cell whose corners all lie inside the grid is read straight from the
// arrays. Every answer equals that of the free functions, zeros outside the
// grid included. Holds plain pointers: the grid and the timestep must
// outlive it.
class TFieldSampler {
public:
    TFieldSampler(const TGridData& grid, const TDataSet& data);

    TVector3 Point(int32_t i, int32_t j) const {
        if (!InGrid(i, j)) return {};
        const std::size_t index = Index(i, j);
        return index < FPointCount ? FPoints[index] : TVector3{};
    }

    TVector2 Interpolate(int32_t i0, int32_t i1, int32_t j0, int32_t j1, TVector2 p) const {
        if (InGrid(i0, j0) && InGrid(i1, j1)) {
            // The four corners as offsets from (i0, j0); corner (max i, max j)
            // has the highest index of the four.
            const std::size_t n00 = Index(i0, j0);
            const std::ptrdiff_t di = static_cast<std::ptrdiff_t>(i1) - i0;
            const std::ptrdiff_t dj = (static_cast<std::ptrdiff_t>(j1) - j0) * RowStride();
            const auto beyond = static_cast<std::size_t>(std::max<std::ptrdiff_t>(di, 0) +
                                                         std::max<std::ptrdiff_t>(dj, 0));
            if (n00 + beyond < FCompletePoints)
                return InterpolateCorners(ReadCorners(n00, di, dj), di == 0, dj == 0, p);
        }
        return InterpolateVector(*FGrid, *FData, i0, i1, j0, j1, p);
    }

    // Interpolate over the cell from (i0, j0) towards (i0 + di, j0 + dj), di
    // and dj each -1, 0 or +1. A cell that spans both indices inside a
    // complete grid, the common case along a streamline, is read and
    // interpolated without any further test.
    TVector2 InterpolateToward(int32_t i0, int32_t j0, int32_t di, int32_t dj, TVector2 p) const {
        if (FComplete && di != 0 && dj != 0 && InGrid(i0, j0) && InGrid(i0 + di, j0 + dj)) {
            const std::size_t n00 = Index(i0, j0);
            return InterpolateSpanningCorners(ReadCorners(n00, di, dj * RowStride()), p);
        }
        return Interpolate(i0, Beside(i0, di), j0, Beside(j0, dj), p);
    }

    // Asks the processor to fetch the velocities of the cells at (i, j) and
    // (i, j + 1) ahead of their use; indices are clamped into the grid, and
    // nothing is read. On a large grid a cell's two rows lie a whole row of
    // records apart and are rarely in cache when a trace arrives.
    void PrefetchCell(int64_t i, int64_t j) const {
        if (!FComplete || FDimX == 0 || FDimY < 2) return;
        const int64_t lastColumn = int64_t{FDimX} - 1, lastBaseRow = int64_t{FDimY} - 2;
        const auto column = static_cast<std::size_t>(i < 0 ? 0 : i > lastColumn ? lastColumn : i);
        const auto row = static_cast<std::size_t>(j < 0 ? 0 : j > lastBaseRow ? lastBaseRow : j);
        const float* record = FValues + (column + row * FDimX) * FStride;
        Prefetch::Line(record);
        Prefetch::Line(record + FDimX * FStride);
    }

    // InterpolateToward on an axis-aligned rectilinear grid whose column x
    // and row y are X[i] and Y[j] (dataset/axes.h): the same answer, with
    // the corners' coordinates read from the axes rather than from two rows
    // of the point array.
    TVector2 InterpolateTowardOnAxes(const float* X, const float* Y, int32_t i0, int32_t j0, int32_t di,
                                     int32_t dj, TVector2 p) const {
        if (FComplete && di != 0 && dj != 0 && InGrid(i0, j0) && InGrid(i0 + di, j0 + dj)) {
            const float* v00 = FValues + Index(i0, j0) * FStride;
            const std::ptrdiff_t ri = di * static_cast<std::ptrdiff_t>(FStride);
            const std::ptrdiff_t rj = dj * RowStride() * static_cast<std::ptrdiff_t>(FStride);
            const TCellCorners corners{X[i0], Y[j0], X[i0 + di], Y[j0 + dj],
                                       {v00[0], v00[1]}, {v00[ri], v00[ri + 1]}, {v00[rj], v00[rj + 1]},
                                       {v00[ri + rj], v00[ri + rj + 1]}};
            return InterpolateSpanningCorners(corners, p);
        }
        return InterpolateToward(i0, j0, di, dj, p);
    }

private:
    // i + d, saturated at the ends of the 32-bit range (outside every grid).
    static int32_t Beside(int32_t i, int32_t d) {
        const int64_t next = int64_t{i} + d;
        return static_cast<int32_t>(std::clamp<int64_t>(next, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    }
    bool InGrid(int32_t i, int32_t j) const {
        return static_cast<uint32_t>(i) < FDimX && static_cast<uint32_t>(j) < FDimY;
    }
    std::ptrdiff_t RowStride() const { return static_cast<std::ptrdiff_t>(FDimX); }
    std::size_t Index(int32_t i, int32_t j) const {
        return static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * FDimX;
    }
    // Corners n00, n00 + di, n00 + dj and n00 + di + dj (point indices).
    TCellCorners ReadCorners(std::size_t n00, std::ptrdiff_t di, std::ptrdiff_t dj) const {
        const TVector3* q00 = FPoints + n00;
        const float* v00 = FValues + n00 * FStride;
        const std::ptrdiff_t ri = di * static_cast<std::ptrdiff_t>(FStride);
        const std::ptrdiff_t rj = dj * static_cast<std::ptrdiff_t>(FStride);
        return {q00->x,           q00->y,           q00[di].x,        q00[dj].y,
                {v00[0], v00[1]}, {v00[ri], v00[ri + 1]}, {v00[rj], v00[rj + 1]},
                {v00[ri + rj], v00[ri + rj + 1]}};
    }

    const TGridData* FGrid;
    const TDataSet* FData;
    const TVector3* FPoints;
    const float* FValues;
    uint32_t FDimX = 0;  // 0 for a negative dimension: then nothing is inside
    uint32_t FDimY = 0;
    std::size_t FStride = 0;
    std::size_t FPointCount = 0;
    // Grid points below this index have a position and both velocity
    // components in the arrays.
    std::size_t FCompletePoints = 0;
    bool FComplete = false;  // every grid point of the first layer is complete
};

inline TVector3 ToHomogeneous(TVector2 v) { return {v.x, v.y, 1.0f}; }
