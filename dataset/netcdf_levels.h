#pragma once
// The levels of a vertical dimension as the user sees them: each named by
// its coordinate value and units ("depth 0.5 m", "850 hPa", "s = -0.98"),
// and the one nearest the surface, where a view starts. Used by the NetCDF
// source only.

#include <string>
#include <vector>

#include "dataset/netcdf_catalog.h"

namespace netcdf_file {

struct TLevels {
    std::vector<std::string> Names;  // one per level
    int Surface = 0;                 // index of the level nearest the surface
    bool Named = false;              // by a coordinate; else "level K"
};

// The levels of a dimension of count levels whose coordinate variable is
// coordinate (null: none) holding values (decoded, count of them).
TLevels NameLevels(const TCatalog& catalog, const TVar* coordinate, const std::vector<double>& values,
                   std::size_t count);

}  // namespace netcdf_file
