#pragma once
// Small faithful imitations of geographic NetCDF files, all carrying one
// known flow: solid-body rotation of the sphere about an axis tilted by
// kTilt from the pole towards longitude 0, whose stream function is
// psi = -R U0 (sin(lat) cos(tilt) - cos(lat) cos(lon) sin(tilt)). Its
// eastward and northward components are
//   u = U0 (cos(lat) cos(tilt) + sin(lat) cos(lon) sin(tilt)),
//   v = -U0 sin(lon) sin(tilt),
// so its streamlines cross every latitude at every angle. The files store it
// as their models do: on a longitude/latitude grid with latitude running
// north to south, and along the lines of a rotated Mercator grid (with ROMS's
// angle), a Lambert-conformal grid (with WRF's COSALPHA/SINALPHA) and a
// polar-stereographic grid (NEMO's x/y components, no angle in the file).

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tests/dataset/netcdf_writer.h"

namespace geo_fixture {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kDegree = kPi / 180.0;
inline constexpr double kRadius = 6371000.0;
inline constexpr double kSpeed = 1.0;  // U0, m/s
inline constexpr double kTilt = 45.0 * kDegree;

struct TLonLat {
    double Lon = 0, Lat = 0;  // degrees
};

struct TEastNorth {
    double U = 0, V = 0;  // m/s
};

inline TEastNorth TrueFlow(TLonLat p) {
    const double lon = p.Lon * kDegree, lat = p.Lat * kDegree;
    return {kSpeed * (std::cos(lat) * std::cos(kTilt) + std::sin(lat) * std::cos(lon) * std::sin(kTilt)),
            -kSpeed * std::sin(lon) * std::sin(kTilt)};
}

// Angle (degrees, 0..180) between a step from a to b on the plane and the
// true flow at its middle, measured on the sphere's local east/north plane.
inline double DirectionError(TLonLat a, TLonLat b) {
    const TLonLat middle{(a.Lon + b.Lon) / 2, (a.Lat + b.Lat) / 2};
    const double east = (b.Lon - a.Lon) * std::cos(middle.Lat * kDegree), north = b.Lat - a.Lat;
    const TEastNorth flow = TrueFlow(middle);
    const double cross = east * flow.V - north * flow.U, dot = east * flow.U + north * flow.V;
    return std::fabs(std::atan2(cross, dot)) / kDegree;
}

// A curvilinear grid as a map from fractional grid indices (i, j) to the
// sphere: staggered points lie at half indices.
using TGridMap = std::function<TLonLat(double i, double j)>;

// Angle (radians, from east, counter-clockwise) of the grid line along i at (i, j).
inline double LineAngle(const TGridMap& map, double i, double j) {
    constexpr double kHalfStep = 1e-4;
    const TLonLat a = map(i - kHalfStep, j), b = map(i + kHalfStep, j);
    return std::atan2(b.Lat - a.Lat, (b.Lon - a.Lon) * std::cos((a.Lat + b.Lat) / 2 * kDegree));
}

// The true flow's components along the grid lines at (i, j) of a conformal
// (orthogonal) grid: along i, and along j a quarter turn further.
inline TEastNorth GridComponents(const TGridMap& map, double i, double j) {
    const TEastNorth flow = TrueFlow(map(i, j));
    const double angle = LineAngle(map, i, j);
    return {flow.U * std::cos(angle) + flow.V * std::sin(angle), -flow.U * std::sin(angle) + flow.V * std::cos(angle)};
}

// Values of f over an nx x ny plane, i running fastest, at (i + di, j + dj).
inline std::vector<double> OverPlane(std::size_t nx, std::size_t ny, double di, double dj,
                                     const std::function<double(double, double)>& f) {
    std::vector<double> values;
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i) values.push_back(f(static_cast<double>(i) + di, static_cast<double>(j) + dj));
    return values;
}

// A CMEMS-like current field: 1-degree longitude/latitude grid from 40 W
// to 40 E and from 80 N down to the equator, latitude stored north to south.
inline void WriteLonLatCurrents(const std::string& path) {
    constexpr std::size_t kLons = 81, kLats = 81;
    TNcFileContents contents;
    contents.Dims = {{"time", 1}, {"latitude", kLats}, {"longitude", kLons}};
    std::vector<double> lons, lats;
    for (std::size_t i = 0; i < kLons; ++i) lons.push_back(-40.0 + static_cast<double>(i));
    for (std::size_t j = 0; j < kLats; ++j) lats.push_back(80.0 - static_cast<double>(j));
    contents.Add("time", {"time"}, {0}, {{"units", "hours since 1950-01-01"}});
    contents.Add("latitude", {"latitude"}, lats, {{"units", "degrees_north"}, {"standard_name", "latitude"}});
    contents.Add("longitude", {"longitude"}, lons, {{"units", "degrees_east"}, {"standard_name", "longitude"}});
    std::vector<double> u, v;
    for (double lat : lats)
        for (double lon : lons) {
            const TEastNorth flow = TrueFlow({lon, lat});
            u.push_back(flow.U);
            v.push_back(flow.V);
        }
    contents.Add("uo", {"time", "latitude", "longitude"}, u,
             {{"standard_name", "eastward_sea_water_velocity"}, {"units", "m s-1"}});
    contents.Add("vo", {"time", "latitude", "longitude"}, v,
             {{"standard_name", "northward_sea_water_velocity"}, {"units", "m s-1"}});
    WriteNetCDF(path, contents);
}

// Mercator coordinates rotated by 30 degrees about (70 W, 40 N), 8 km cells.
inline TLonLat RotatedMercator(double i, double j) {
    constexpr double kTurn = 30.0 * kDegree, kCell = 8000.0, kLon0 = -70.0, kLat0 = 40.0;
    const double x = kCell * (i * std::cos(kTurn) - j * std::sin(kTurn));
    const double y = kCell * (i * std::sin(kTurn) + j * std::cos(kTurn));
    const double y0 = std::log(std::tan(kPi / 4 + kLat0 * kDegree / 2));
    return {kLon0 + x / kRadius / kDegree, (2 * std::atan(std::exp(y / kRadius + y0)) - kPi / 2) / kDegree};
}

// A ROMS-like C grid on RotatedMercator: u one point fewer along xi, v one
// fewer along eta, components along the grid lines, and angle (radians)
// from east to the xi axis at the rho points.
inline void WriteRotatedRoms(const std::string& path, bool withAngle) {
    constexpr std::size_t kXi = 60, kEta = 50;
    const TGridMap map = RotatedMercator;
    TNcFileContents contents;
    contents.Dims = {{"ocean_time", 1}, {"eta_rho", kEta}, {"xi_rho", kXi}, {"eta_u", kEta},
                 {"xi_u", kXi - 1},  {"eta_v", kEta - 1}, {"xi_v", kXi}};
    contents.Add("ocean_time", {"ocean_time"}, {0}, {{"units", "seconds since 2001-01-01 00:00:00"}});
    contents.Add("lon_rho", {"eta_rho", "xi_rho"}, OverPlane(kXi, kEta, 0, 0, [&](double i, double j) { return map(i, j).Lon; }),
             {{"units", "degree_east"}});
    contents.Add("lat_rho", {"eta_rho", "xi_rho"}, OverPlane(kXi, kEta, 0, 0, [&](double i, double j) { return map(i, j).Lat; }),
             {{"units", "degree_north"}});
    if (withAngle)
        contents.Add("angle", {"eta_rho", "xi_rho"},
                 OverPlane(kXi, kEta, 0, 0, [&](double i, double j) { return LineAngle(map, i, j); }),
                 {{"long_name", "angle between XI-axis and EAST"}, {"units", "radians"}});
    contents.Add("u", {"ocean_time", "eta_u", "xi_u"},
             OverPlane(kXi - 1, kEta, 0.5, 0, [&](double i, double j) { return GridComponents(map, i, j).U; }),
             {{"coordinates", "lon_u lat_u ocean_time"}});
    contents.Add("v", {"ocean_time", "eta_v", "xi_v"},
             OverPlane(kXi, kEta - 1, 0, 0.5, [&](double i, double j) { return GridComponents(map, i, j).V; }),
             {{"coordinates", "lon_v lat_v ocean_time"}});
    contents.Add("temp", {"ocean_time", "eta_rho", "xi_rho"}, OverPlane(kXi, kEta, 0, 0, [](double i, double) { return i; }),
             {{"coordinates", "lon_rho lat_rho ocean_time"}});
    WriteNetCDF(path, contents);
}

inline void WriteRotatedRoms(const std::string& path) { WriteRotatedRoms(path, true); }
inline void WriteRotatedRomsWithoutAngle(const std::string& path) { WriteRotatedRoms(path, false); }

// A Lambert-conformal grid tangent at 40 N about 98 W, 100 km cells.
inline TLonLat LambertConformal(double i, double j) {
    constexpr double kLat1 = 40.0 * kDegree, kLon0 = -98.0, kCell = 100000.0;
    const double n = std::sin(kLat1);
    const double f = std::cos(kLat1) * std::pow(std::tan(kPi / 4 + kLat1 / 2), n) / n;
    const double rho0 = kRadius * f / std::pow(std::tan(kPi / 4 + kLat1 / 2), n);
    const double x = kCell * (i - 25), y = kCell * (j - 15);
    const double rho = std::hypot(x, rho0 - y), theta = std::atan2(x, rho0 - y);
    return {kLon0 + theta / n / kDegree, (2 * std::atan(std::pow(kRadius * f / rho, 1 / n)) - kPi / 2) / kDegree};
}

// A WRF-like file on LambertConformal: U staggered along west_east, V along
// south_north, both along the grid lines, and the rotation to earth
// components in COSALPHA and SINALPHA at the mass points.
inline void WriteLambertWrf(const std::string& path) {
    constexpr std::size_t kWe = 50, kSn = 36, kLevels = 2;
    const TGridMap map = LambertConformal;
    TNcFileContents contents;
    contents.Dims = {{"Time", 1}, {"bottom_top", kLevels}, {"south_north", kSn}, {"west_east", kWe},
                 {"south_north_stag", kSn + 1}, {"west_east_stag", kWe + 1}};
    contents.Add("XTIME", {"Time"}, {0}, {{"units", "minutes since 2020-01-01 00:00:00"}});
    contents.Add("XLONG", {"Time", "south_north", "west_east"},
             OverPlane(kWe, kSn, 0, 0, [&](double i, double j) { return map(i, j).Lon; }), {{"units", "degree_east"}});
    contents.Add("XLAT", {"Time", "south_north", "west_east"},
             OverPlane(kWe, kSn, 0, 0, [&](double i, double j) { return map(i, j).Lat; }), {{"units", "degree_north"}});
    contents.Add("COSALPHA", {"Time", "south_north", "west_east"},
             OverPlane(kWe, kSn, 0, 0, [&](double i, double j) { return std::cos(LineAngle(map, i, j)); }));
    contents.Add("SINALPHA", {"Time", "south_north", "west_east"},
             OverPlane(kWe, kSn, 0, 0, [&](double i, double j) { return std::sin(LineAngle(map, i, j)); }));
    const auto levels = [&](std::vector<double> plane) {
        std::vector<double> all;
        for (std::size_t k = 0; k < kLevels; ++k) all.insert(all.end(), plane.begin(), plane.end());
        return all;
    };
    contents.Add("U", {"Time", "bottom_top", "south_north", "west_east_stag"},
             levels(OverPlane(kWe + 1, kSn, -0.5, 0, [&](double i, double j) { return GridComponents(map, i, j).U; })),
             {{"coordinates", "XLONG_U XLAT_U XTIME"}});
    contents.Add("V", {"Time", "bottom_top", "south_north_stag", "west_east"},
             levels(OverPlane(kWe, kSn + 1, 0, -0.5, [&](double i, double j) { return GridComponents(map, i, j).V; })),
             {{"coordinates", "XLONG_V XLAT_V XTIME"}});
    WriteNetCDF(path, contents);
}

// A polar-stereographic patch south of the North Pole about 0 E, 60 km
// cells, from about 55 N to 80 N.
inline TLonLat PolarStereographic(double i, double j) {
    constexpr double kCell = 60000.0;
    const double x = kCell * (i - 25), y = kCell * (j - 60);
    const double rho = std::hypot(x, y);
    return {std::atan2(x, -y) / kDegree, (kPi / 2 - 2 * std::atan(rho / (2 * kRadius))) / kDegree};
}

// The pieces of the NEMO-like files, 51 x 45 points of PolarStereographic.
namespace nemo {

constexpr std::size_t kX = 51, kY = 45;

inline TNcFileContents Plane() {
    TNcFileContents contents;
    contents.Dims = {{"time_counter", 1}, {"y", kY}, {"x", kX}};
    return contents;
}

// The time and the T-point grid of PolarStereographic.
inline void AddGrid(TNcFileContents& contents) {
    contents.Add("time_counter", {"time_counter"}, {0}, {{"units", "seconds since 1900-01-01 00:00:00"}});
    for (const bool longitude : {true, false})
        contents.Add(longitude ? "nav_lon" : "nav_lat", {"y", "x"}, OverPlane(kX, kY, 0, 0, [&](double i, double j) {
                     const TLonLat p = PolarStereographic(i, j);
                     return longitude ? p.Lon : p.Lat;
                 }),
                 {{"units", longitude ? "degrees_east" : "degrees_north"},
                  {"standard_name", longitude ? "longitude" : "latitude"}});
}

// uo half a cell east of the T points, or vo half a cell north, along the grid lines.
inline void AddComponent(TNcFileContents& contents, bool u) {
    contents.Add(u ? "uo" : "vo", {"time_counter", "y", "x"},
             OverPlane(kX, kY, u ? 0.5 : 0, u ? 0 : 0.5,
                       [&](double i, double j) {
                           const TEastNorth along = GridComponents(PolarStereographic, i, j);
                           return u ? along.U : along.V;
                       }),
             {{"standard_name", u ? "sea_water_x_velocity" : "sea_water_y_velocity"},
              {"units", "m/s"},
              {"coordinates", "nav_lon nav_lat"}});
}

}  // namespace nemo

// A NEMO-like file on PolarStereographic: T-point nav_lon/nav_lat, and uo
// and vo along the grid lines (sea_water_x/y_velocity) half a cell east and
// north of the T points but with the same dimensions, no angle.
inline void WriteNemoLike(const std::string& path) {
    TNcFileContents contents = nemo::Plane();
    nemo::AddGrid(contents);
    nemo::AddComponent(contents, true);
    nemo::AddComponent(contents, false);
    WriteNetCDF(path, contents);
}

// WriteNemoLike's velocity split as NEMO writes it: uo in a grid_U file and
// vo in a grid_V file, each with the grid. The V file begins with vo and the
// U file with a surface stress, so that the two files number their
// variables differently.
inline void WriteNemoPair(const std::string& uPath, const std::string& vPath) {
    TNcFileContents u = nemo::Plane(), v = nemo::Plane();
    u.Add("sozotaux", {"time_counter", "y", "x"}, std::vector<double>(nemo::kX * nemo::kY, 0.0),
          {{"standard_name", "surface_downward_eastward_stress"}, {"coordinates", "nav_lon nav_lat"}});
    nemo::AddGrid(u);
    nemo::AddComponent(u, true);
    nemo::AddComponent(v, false);
    nemo::AddGrid(v);
    WriteNetCDF(uPath, u);
    WriteNetCDF(vPath, v);
}

}  // namespace geo_fixture
