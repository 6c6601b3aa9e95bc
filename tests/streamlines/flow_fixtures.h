#pragma once
// In-memory grids and timesteps for the streamline engine's tests: either an
// analytic field of tools/fields.h, read back through the loaders, or a field
// given point by point.

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "dataset/vis.h"
#include "streamlines/ess.h"
#include "tools/fields.h"

struct TFlow {
    TGridData Grid;
    TDataSet Data;

    TPoint LastIndex() const { return MakePoint(Grid.DimX - 1, Grid.DimY - 1); }
    // The seed record the display would pass for grid point (i, j).
    TSeedPoint SeedAt(int32_t i, int32_t j) const { return {i, j, GridPoint(Grid, i, j)}; }
};

// An analytic field of tools/fields.h at timestep step, through the file format.
inline TFlow FlowFromFields(const TFieldOptions& options, int32_t step = 0) {
    TFlow flow;
    flow.Grid = ParseGrid(GridFileBytes(options), false, false);
    flow.Data = ParseDataSet(TimestepFileBytes(options, step), flow.Grid, false, false, "fixture");
    return flow;
}

using TPointFunction = std::function<TVector2(int32_t i, int32_t j)>;
using TVelocityFunction = std::function<TVector2(int32_t i, int32_t j, TVector2 point)>;

// A dimX x dimY grid with the given points and velocities (no additional field).
inline TFlow MakeFlow(int32_t dimX, int32_t dimY, const TPointFunction& point,
                      const TVelocityFunction& velocity) {
    auto points = std::make_shared<std::vector<TVector3>>();
    std::shared_ptr<float[]> values(new float[static_cast<std::size_t>(dimX) * dimY * 3]);
    std::size_t n = 0;
    for (int32_t j = 0; j < dimY; ++j)
        for (int32_t i = 0; i < dimX; ++i) {
            const TVector2 p = point(i, j);
            const TVector2 v = velocity(i, j, p);
            points->push_back({p.x, p.y, 0.0f});
            values[n++] = v.x;
            values[n++] = v.y;
            values[n++] = 0.0f;
        }
    TFlow flow;
    flow.Grid.DimX = dimX;
    flow.Grid.DimY = dimY;
    flow.Grid.DimZ = 1;
    flow.Grid.Timesteps = 1;
    flow.Grid.Points = std::move(points);
    flow.Data = TDataSet(std::move(values), n);
    return flow;
}

// Grid point (i, j) of an axis-aligned grid with the given origin and spacing.
inline TPointFunction RegularPoints(float x0, float y0, float spacing) {
    return [=](int32_t i, int32_t j) {
        return Vector2(static_cast<float>(x0 + static_cast<double>(spacing) * i),
                       static_cast<float>(y0 + static_cast<double>(spacing) * j));
    };
}

inline TVelocityFunction ConstantVelocity(TVector2 v) {
    return [=](int32_t, int32_t, TVector2) { return v; };
}

inline double Distance(TVector2 a, TVector2 b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// All samples of every streamline of an engine.
inline std::vector<std::vector<TStreamSample>> AllStreamlines(const TIntegrator& engine) {
    std::vector<std::vector<TStreamSample>> lines;
    for (std::size_t n = 0; n < engine.StreamlineCount(); ++n) {
        const auto line = engine.Streamline(n);
        lines.emplace_back(line.begin(), line.end());
    }
    return lines;
}
