#include "dataset/longitudewrap.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kPeriodTolerance = 1e-3;  // of the last spacing
constexpr float kPole = 90.0f;             // no latitude lies beyond

bool Close(double a, double b, double spacing) { return std::fabs(a - b) <= kPeriodTolerance * spacing; }

// x of grid point (i, j); the grid holds DimX * DimY points.
double X(const TGridData& grid, int32_t i, int32_t j) { return GridPoint(grid, i, j).x; }

bool HoldsOneLayer(const TGridData& grid) {
    return grid.DimX >= 3 && grid.DimY >= 1 &&
           grid.PointCount() >= static_cast<std::size_t>(grid.DimX) * static_cast<std::size_t>(grid.DimY);
}

// A plane grid 360 units wide is no globe: its y are no latitudes.
bool HoldsLatitudes(const TGridData& grid) {
    for (int32_t j = 0; j < grid.DimY; ++j)
        for (int32_t i = 0; i < grid.DimX; ++i)
            if (!(std::fabs(GridPoint(grid, i, j).y) <= kPole)) return false;
    return true;
}

}  // namespace

bool LacksWrapColumn(const TGridData& grid) {
    if (!HoldsOneLayer(grid)) return false;
    const int32_t last = grid.DimX - 1;
    const double spacing = X(grid, last, 0) - X(grid, last - 1, 0);
    if (!(spacing > 0) || !HoldsLatitudes(grid)) return false;
    for (int32_t j = 0; j < grid.DimY; ++j)
        for (int32_t i = 0; i <= last; ++i) {
            if (X(grid, i, j) != X(grid, i, 0)) return false;
            if (i > 0 && !(X(grid, i, j) > X(grid, i - 1, j))) return false;
        }
    return Close(X(grid, last, 0) + spacing, X(grid, 0, 0) + kLongitudePeriod, spacing);
}

float PeriodInX(const TGridData& grid) {
    if (!HoldsOneLayer(grid)) return 0.0f;
    const int32_t last = grid.DimX - 1;
    for (int32_t j = 0; j < grid.DimY; ++j) {
        const TVector3 first = GridPoint(grid, 0, j), end = GridPoint(grid, last, j);
        const double spacing = std::fabs(end.x - X(grid, last - 1, j));
        if (!(spacing > 0) || !Close(end.x, first.x + static_cast<double>(kLongitudePeriod), spacing) ||
            end.y != first.y)
            return 0.0f;
    }
    return HoldsLatitudes(grid) ? kLongitudePeriod : 0.0f;
}

TGridData WithWrapColumn(const TGridData& grid) {
    TGridData wrapped = grid;
    const std::size_t dimX = static_cast<std::size_t>(grid.DimX);
    auto points = std::make_shared<std::vector<TVector3>>();
    points->reserve((dimX + 1) * static_cast<std::size_t>(grid.DimY) * static_cast<std::size_t>(grid.DimZ));
    const TVector3* source = grid.PointData();
    const std::size_t rows = grid.PointCount() / dimX;
    for (std::size_t row = 0; row < rows; ++row) {
        points->insert(points->end(), source + row * dimX, source + (row + 1) * dimX);
        TVector3 east = source[row * dimX];
        east.x += kLongitudePeriod;
        points->push_back(east);
    }
    wrapped.DimX = grid.DimX + 1;
    wrapped.Points = std::move(points);
    return wrapped;
}

TDataSet WithWrapColumn(const TDataSet& data, const TGridData& grid) {
    const std::size_t stride = static_cast<std::size_t>(RecordStride(grid));
    const std::size_t rowValues = static_cast<std::size_t>(grid.DimX) * stride;
    if (rowValues == 0) return data;
    const std::size_t rows = data.Length() / rowValues;
    const std::size_t length = rows * (rowValues + stride);
    std::shared_ptr<float[]> values(new float[length]);
    const float* source = data.Values();
    float* out = values.get();
    for (std::size_t row = 0; row < rows; ++row) {
        const float* first = source + row * rowValues;
        out = std::copy(first, first + rowValues, out);
        out = std::copy(first, first + stride, out);
    }
    return TDataSet(std::move(values), length);
}

TLongitudeWrapSource::TLongitudeWrapSource(std::shared_ptr<const TDataSource> inner)
    : FInner(std::move(inner)), FGrid(WithWrapColumn(FInner->Grid())) {}

TDataSet TLongitudeWrapSource::LoadTimestep(std::size_t index) const {
    return WithWrapColumn(FInner->LoadTimestep(index), FInner->Grid());
}

const TDataSource& Unwrapped(const TDataSource& source) {
    const auto* wrapped = dynamic_cast<const TLongitudeWrapSource*>(&source);
    return wrapped != nullptr ? wrapped->Inner() : source;
}

const TFileDataSource* FileSourceOf(const TDataSource* source) {
    return source != nullptr ? dynamic_cast<const TFileDataSource*>(&Unwrapped(*source)) : nullptr;
}

std::shared_ptr<const TDataSource> WrapLongitudes(std::shared_ptr<const TDataSource> inner) {
    if (!inner || !LacksWrapColumn(inner->Grid())) return inner;
    return std::make_shared<TLongitudeWrapSource>(std::move(inner));
}
