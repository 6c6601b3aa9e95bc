#include "dataset/netcdf_levels.h"

#include <cmath>

#include "geometry/numberformat.h"

namespace netcdf_file {

namespace {

// How a vertical coordinate runs.
enum class TVertical {
    Pressure,     // the surface has the highest pressure
    Terrain,      // dimensionless, 1 at the ground and 0 at the top (atmospheric sigma)
    Distance,     // depth, height or an ocean s-coordinate: 0 at the surface
};

bool IsPressureUnit(const std::string& units) {
    for (const char* unit : {"pa", "hpa", "kpa", "hectopascal", "hectopascals", "mbar", "mbars", "millibar",
                             "millibars", "mb", "bar", "dbar", "decibar"})
        if (units == unit) return true;
    return false;
}

TVertical KindOf(const std::string& units, const std::string& standardName) {
    if (IsPressureUnit(units) || standardName == "air_pressure") return TVertical::Pressure;
    if (StartsWith(standardName, "atmosphere_") && standardName.find("sigma") != std::string::npos)
        return TVertical::Terrain;
    return TVertical::Distance;
}

// The short form of a dimensionless coordinate: "s" for an ocean
// s-coordinate (ROMS s_rho, s_w), "sigma" for a sigma one, else its name.
std::string SymbolOf(const TVar& var, const std::string& standardName) {
    if (standardName.find("ocean_s_coordinate") != std::string::npos || StartsWith(Lower(var.Name), "s_"))
        return "s";
    if (standardName.find("sigma") != std::string::npos) return "sigma";
    return var.Name;
}

bool IsDimensionless(const std::string& units) {
    return units.empty() || units == "1" || units == "nondimensional" || units == "dimensionless" ||
           units == "level" || units == "layer";
}

// A coordinate named as the type it is stored in: a float by its own digits.
std::string Shortest(double value, nc_type type) {
    return type == NC_FLOAT ? ShortestText(static_cast<float>(value)) : ShortestText(value);
}

int SurfaceOf(TVertical kind, const std::vector<double>& values) {
    int best = 0;
    for (int k = 1; k < static_cast<int>(values.size()); ++k) {
        const double value = values[static_cast<std::size_t>(k)], held = values[static_cast<std::size_t>(best)];
        if (!std::isfinite(value)) continue;
        const bool nearer = kind == TVertical::Distance ? std::fabs(value) < std::fabs(held) : value > held;
        if (nearer || !std::isfinite(held)) best = k;
    }
    return best;
}

}  // namespace

TLevels NameLevels(const TCatalog& catalog, const TVar* coordinate, const std::vector<double>& values,
                   std::size_t count) {
    TLevels levels;
    if (!coordinate || values.size() != count) {
        for (std::size_t k = 0; k < count; ++k) levels.Names.push_back("level " + std::to_string(k));
        return levels;
    }
    const std::string units = catalog.Text(coordinate->Id, "units").value_or("");
    const std::string standardName = Lower(catalog.Text(coordinate->Id, "standard_name").value_or(""));
    const TVertical kind = KindOf(Lower(units), standardName);
    for (double value : values) {
        const std::string number = Shortest(value, coordinate->Type);
        if (kind == TVertical::Pressure)
            levels.Names.push_back(number + " " + units);
        else if (IsDimensionless(Lower(units)))
            levels.Names.push_back(SymbolOf(*coordinate, standardName) + " = " + number);
        else
            levels.Names.push_back(coordinate->Name + " " + number + " " + units);
    }
    levels.Surface = SurfaceOf(kind, values);
    levels.Named = true;
    return levels;
}

}  // namespace netcdf_file
