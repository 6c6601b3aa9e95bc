#pragma once
// The data set: the grid file (a 40-byte text header and one 12-byte point
// record per grid point), the headerless timestep files (one record of
// AdditionalFields + 3 floats per grid point) and the lookups and cell
// interpolation that every consumer of the field uses.
//
// Loaded grids and timesteps are immutable and shared: copying a TGridData or
// a TDataSet shares the arrays, which are released with their last holder.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/matrix.h"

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

    std::size_t PointCount() const { return Points ? Points->size() : 0; }
    const TVector3* PointData() const { return Points ? Points->data() : nullptr; }
};

// One timestep: AdditionalFields + 3 floats per grid point, shared by copies,
// never changed after loading.
class TDataSet {
public:
    TDataSet() = default;
    TDataSet(std::shared_ptr<const float[]> values, std::size_t length)
        : FValues(std::move(values)), FLength(length) {}

    std::size_t Length() const { return FLength; }
    bool Empty() const { return FLength == 0; }
    const float* Values() const { return FValues.get(); }
    float operator[](std::size_t index) const { return FValues[index]; }
    // True when both share one array (or both are empty).
    bool SameArray(const TDataSet& other) const { return FValues == other.FValues; }

private:
    std::shared_ptr<const float[]> FValues;
    std::size_t FLength = 0;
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
// Reads the timestep file FileName of the given grid.
TDataSet LoadDataSet(const std::string& FileName, const TGridHeader& grid, bool Reverse,
                     bool Hurricane);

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

// Velocity at p in the cell with corners (i0, j0), (i1, j0), (i0, j1),
// (i1, j1), bilinear inside and held at the far edge or corner beyond it.
// A cell of zero extent with p on it raises the invalid-operation error.
TVector2 InterpolateVector(const TGridData& grid, const TDataSet& data, int32_t i0, int32_t i1,
                           int32_t j0, int32_t j1, TVector2 p);

inline TVector3 ToHomogeneous(TVector2 v) { return {v.x, v.y, 1.0f}; }
