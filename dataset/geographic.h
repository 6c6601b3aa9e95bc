#pragma once
// The longitude/latitude plane. A geographic data set is drawn on the plane
// of longitude (x) and latitude (y) in degrees, while its velocity is stored
// as eastward and northward components in metres per second. A degree of
// longitude is shorter than one of latitude by cos(latitude), so the
// velocity is turned into plane units before anything moves along it:
// dlon/dt = u / (R cos(lat)), dlat/dt = v / R. Speeds, ranges and the values
// under the pointer stay in metres per second.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/matrix.h"

namespace Geographic {

inline constexpr double kEarthRadius = 6371000.0;  // metres, the mean radius
inline constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// Closer to a pole than this, cos(latitude) is held at its value here: the
// meridians meet at the pole, where an eastward speed has no finite rate of
// longitude.
inline constexpr double kPolarLatitude = 89.999;
inline const double kLeastCosLatitude = std::cos(kPolarLatitude * kRadiansPerDegree);

// Rate of longitude and latitude, in degrees per second, of the eastward and
// northward velocity eastNorth (m/s) at latitude (degrees).
inline TVector2 PlaneVelocity(TVector2 eastNorth, float latitude) {
    const double cosLatitude = std::max(std::cos(latitude * kRadiansPerDegree), kLeastCosLatitude);
    constexpr double kDegreesPerMetre = kDegreesPerRadian / kEarthRadius;
    return {static_cast<float>(eastNorth.x * kDegreesPerMetre / cosLatitude),
            static_cast<float>(eastNorth.y * kDegreesPerMetre)};
}

}  // namespace Geographic
