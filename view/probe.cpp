#include "view/probe.h"

#include <cmath>
#include <limits>

#include "dataset/cells.h"
#include "dataset/vis.h"
#include "view/visualisationmodel.h"

namespace {

constexpr int32_t kFirstAdditionalField = 3;  // after u, v, w

// The base grid point of a cell of the grid.
bool InsideGrid(const TGridData& grid, int32_t i, int32_t j) {
    return i >= 0 && j >= 0 && i < grid.DimX - 1 && j < grid.DimY - 1;
}

}  // namespace

std::optional<TProbe> ProbeAt(const TVisualisationModel& view, int32_t x, int32_t y) {
    if (!view.GridSet()) return std::nullopt;
    if (view.Extent().Width <= 0 || view.Extent().Height <= 0) return std::nullopt;
    const TPointedGridPoint pointed = view.PointedGridPoint(x, y);
    const TGridData& grid = view.Grid();
    const TDataSet& data = view.Data();
    TProbe probe;
    probe.I = pointed.Base.x;
    probe.J = pointed.Base.y;
    probe.Position = GridPoint(grid, probe.I, probe.J);
    probe.Inside = InsideGrid(grid, probe.I, probe.J);
    if (!probe.Inside) return probe;
    probe.Labels = view.Labels();
    probe.HasData = !data.Empty();
    if (!probe.HasData) return probe;
    // Inside a cell of a grid that is not axis-aligned, the values at the
    // pointer itself; else those of the base grid point.
    const TCellField field(grid, data);
    auto value = [&](int32_t k) {
        if (!pointed.Local) return DataValue(grid, data, probe.I, probe.J, k);
        return field.Value(pointed.Base, *pointed.Local, k).value_or(std::numeric_limits<float>::quiet_NaN());
    };
    probe.U = value(0);
    probe.V = value(1);
    probe.Speed = static_cast<float>(std::hypot(static_cast<double>(probe.U), probe.V));
    for (int32_t extra = 0; extra < grid.AdditionalFields; ++extra)
        probe.Fields.push_back(value(kFirstAdditionalField + extra));
    return probe;
}
