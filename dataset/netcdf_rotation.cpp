#include "dataset/netcdf_rotation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dataset/geographic.h"

namespace netcdf_file {

namespace {

constexpr float kNoTurn = std::numeric_limits<float>::quiet_NaN();

std::string StandardName(const TCatalog& catalog, const TVar& var) {
    return Lower(catalog.Text(var.Id, "standard_name").value_or(""));
}

// Components a file says point east and north: by standard_name, or by a
// name such as u_eastward or water_east.
bool DeclaredEarthRelative(const TCatalog& catalog, const TVar& var) {
    const std::string standardName = StandardName(catalog, var);
    if (!standardName.empty())
        return !StartsWith(standardName, "grid_") &&
               (standardName.find("eastward") != std::string::npos ||
                standardName.find("northward") != std::string::npos);
    const std::string name = Lower(var.Name);
    return name.find("east") != std::string::npos || name.find("north") != std::string::npos;
}

// Components a file says run along its grid: CF's x/y names (grid_eastward
// is their older alias), or MITgcm's names.
bool DeclaredGridRelative(const TCatalog& catalog, const TVar& var) {
    const std::string standardName = StandardName(catalog, var);
    if (StartsWith(standardName, "grid_") || standardName.find("x_velocity") != std::string::npos ||
        standardName.find("y_velocity") != std::string::npos || StartsWith(standardName, "x_") ||
        StartsWith(standardName, "y_") || standardName.find("_x_") != std::string::npos ||
        standardName.find("_y_") != std::string::npos)
        return true;
    return var.Name == "UVEL" || var.Name == "VVEL";
}

TRotation FromAngles(const std::vector<float>& angles, std::string note) {
    TRotation rotation;
    rotation.Note = std::move(note);
    for (float angle : angles) {
        rotation.Cos.push_back(std::isfinite(angle) ? static_cast<float>(std::cos(static_cast<double>(angle))) : kNoTurn);
        rotation.Sin.push_back(std::isfinite(angle) ? static_cast<float>(std::sin(static_cast<double>(angle))) : kNoTurn);
    }
    return rotation;
}

// The angle from east to the grid line along i through each point, on the
// sphere's local east/north plane: centred differences inside, one-sided
// at the two ends of a row.
std::vector<float> GridLineAngles(const TGridData& grid) {
    const std::size_t nx = static_cast<std::size_t>(grid.DimX), ny = static_cast<std::size_t>(grid.DimY);
    const std::vector<TVector3>& points = *grid.Points;
    std::vector<float> angles(nx * ny);
    for (std::size_t j = 0; j < ny; ++j) {
        for (std::size_t i = 0; i < nx; ++i) {
            const TVector3& before = points[(i == 0 ? 0 : i - 1) + j * nx];
            const TVector3& after = points[std::min(i + 1, nx - 1) + j * nx];
            const double cosLatitude = std::cos(points[i + j * nx].y * Geographic::kRadiansPerDegree);
            const double east = (static_cast<double>(after.x) - before.x) * cosLatitude;
            const double north = static_cast<double>(after.y) - before.y;
            angles[i + j * nx] = static_cast<float>(std::atan2(north, east));
        }
    }
    return angles;
}

std::optional<TRotation> FromAngleVariable(const TCatalog& catalog, const TPlaneReader& readPlane) {
    const TVar* angle = catalog.Find("angle");
    if (!angle) return std::nullopt;
    const auto angles = readPlane(*angle);
    if (!angles) return std::nullopt;
    return FromAngles(*angles, "Velocity turned from the grid's axes to east/north by \"angle\"");
}

std::optional<TRotation> FromCosineAndSine(const TCatalog& catalog, const TPlaneReader& readPlane) {
    const TVar* cosine = catalog.Find("COSALPHA");
    const TVar* sine = catalog.Find("SINALPHA");
    if (!cosine || !sine) return std::nullopt;
    auto cosines = readPlane(*cosine);
    auto sines = readPlane(*sine);
    if (!cosines || !sines) return std::nullopt;
    TRotation rotation;
    rotation.Note = "Velocity turned from the grid's axes to east/north by \"COSALPHA\" and \"SINALPHA\"";
    rotation.Cos = std::move(*cosines);
    rotation.Sin = std::move(*sines);
    return rotation;
}

}  // namespace

void TRotation::Apply(float* records, std::size_t stride) const {
    for (std::size_t p = 0; p < Cos.size(); ++p) {
        float* record = records + p * stride;
        const double u = record[0], v = record[1], c = Cos[p], s = Sin[p];
        record[0] = static_cast<float>(u * c - v * s);
        record[1] = static_cast<float>(u * s + v * c);
    }
}

TRotation RotationOf(const TCatalog& catalog, const TVelocityTraits& velocity, const TGridData& grid,
                     const TPlaneReader& readPlane) {
    if (DeclaredEarthRelative(*velocity.UCatalog, *velocity.U) || DeclaredEarthRelative(*velocity.VCatalog, *velocity.V))
        return {};
    if (auto rotation = FromAngleVariable(catalog, readPlane)) return *rotation;
    if (auto rotation = FromCosineAndSine(catalog, readPlane)) return *rotation;
    // On a rectilinear longitude/latitude grid the grid lines already run
    // east and north.
    const bool alongGridLines = velocity.Staggered || DeclaredGridRelative(*velocity.UCatalog, *velocity.U);
    if (velocity.Curvilinear && velocity.Geographic && alongGridLines)
        return FromAngles(GridLineAngles(grid), "Velocity turned from the grid's axes to east/north by the "
                                                "directions of the grid lines");
    return {};
}

}  // namespace netcdf_file
