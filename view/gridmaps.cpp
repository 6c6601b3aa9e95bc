#include "view/gridmaps.h"

#include <cstddef>

namespace {

// Fills map with the grid line index of every pixel position along one axis.
// targetOf(n) is the grid coordinate of pixel n, lineOf(k) that of grid line k;
// lines are scanned forward only, so the whole map costs one pass over the
// pixels and one over the lines.
// A mirrored axis (a view with y up) has targets that fall with n: its pixels
// are then taken from the last to the first, which keeps the scan forward.
template <typename TTarget, typename TLine>
void ScanGridLines(std::vector<int32_t>& map, int32_t dim, bool mirrored, TTarget targetOf,
                   TLine lineOf) {
    int32_t index = 0;
    for (std::size_t step = 0; step < map.size(); ++step) {
        const std::size_t n = mirrored ? map.size() - 1 - step : step;
        const float target = targetOf(static_cast<int32_t>(n));
        while (!(lineOf(index) >= target) && index < dim) ++index;
        if (index < dim) --index;
        map[n] = index;
        if (index < 0) index = 0;
    }
}

}  // namespace

void MapScreenToGrid(const TGridData& Grid, const TMatrix3& Inverse, std::vector<int32_t>& Columns,
                     std::vector<int32_t>& Rows) {
    ScanGridLines(
        Rows, Grid.DimY, Inverse.m[1][1] < 0.0f,
        [&](int32_t r) { return MatTransform(Inverse, Vector3(0.0f, static_cast<float>(r), 1.0f)).y; },
        [&](int32_t j) { return GridPoint(Grid, 0, j).y; });
    ScanGridLines(
        Columns, Grid.DimX, Inverse.m[0][0] < 0.0f,
        [&](int32_t c) { return MatTransform(Inverse, Vector3(static_cast<float>(c), 0.0f, 1.0f)).x; },
        [&](int32_t i) { return GridPoint(Grid, i, 0).x; });
}
