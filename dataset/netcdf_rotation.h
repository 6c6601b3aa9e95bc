#pragma once
// Velocity components along a model grid's own axes, turned into eastward
// and northward ones. ROMS gives the angle from east to its xi axis
// (`angle`), WRF the cosine and sine of the turn to earth components
// (COSALPHA, SINALPHA); staggered curvilinear ocean grids (NEMO, MITgcm,
// ROMS without `angle`) give their components along the grid lines and no
// angle, which then comes from the direction of the grid line through each
// point. Used by the NetCDF source only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dataset/netcdf_catalog.h"
#include "dataset/vis.h"

namespace netcdf_file {

// The turn of every mass point, in grid order; none when Cos is empty.
struct TRotation {
    std::string Note;  // which rotation, for the data set's summary
    std::vector<float> Cos;
    std::vector<float> Sin;

    bool Applies() const { return !Cos.empty(); }
    // Turns u and v (the first two of every stride values) of each point
    // into east and north; a point whose turn is unknown has no data.
    void Apply(float* records, std::size_t stride) const;
};

// What the velocity is known by.
struct TVelocityTraits {
    const TVar* U = nullptr;
    const TVar* V = nullptr;
    // The files that hold them: u and v may come from two (NEMO's grid_U
    // and grid_V), whose variables are numbered each on its own.
    const TCatalog* UCatalog = nullptr;
    const TCatalog* VCatalog = nullptr;
    bool Staggered = false;    // a C grid: one component has a point more or fewer along its axis
    bool Curvilinear = false;  // 2-D coordinates
    bool Geographic = false;   // longitude/latitude coordinates
};

// Reads a variable over the mass plane (its first time when it has one) in
// grid order, or nullopt when it does not lie on the mass plane.
using TPlaneReader = std::function<std::optional<std::vector<float>>(const TVar&)>;

// The rotation the velocity needs, or none when its components already
// point east and north; an angle is looked for in catalog, u's file.
TRotation RotationOf(const TCatalog& catalog, const TVelocityTraits& velocity, const TGridData& grid,
                     const TPlaneReader& readPlane);

}  // namespace netcdf_file
