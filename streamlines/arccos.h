#pragma once
// The turning angle between two consecutive step directions of a trace:
// arccos of their dot product, rounded to a 32-bit float.

#include <cmath>

namespace ArcCosDetail {

// The fast form serves cosines from here up to 1 (angles below about 11.5
// degrees), where the series below converges quickly.
inline constexpr float kSeriesFloor = 0.98f;
// A bound, relative to the result, on every error of the fast form
// (truncation of the series below 1.5e-16, rounding in double below 2e-15)
// and of the library's arccos (1 ulp, 2.3e-16), with a wide margin.
inline constexpr double kTolerance = 1e-14;

// Coefficients of arcsin s = s + s^3 (c1 + c2 s^2 + ... + c6 s^10) + ...:
// (2k)! / (4^k (k!)^2 (2k + 1)).
inline constexpr double kC1 = 1.0 / 6.0;
inline constexpr double kC2 = 3.0 / 40.0;
inline constexpr double kC3 = 15.0 / 336.0;
inline constexpr double kC4 = 105.0 / 3456.0;
inline constexpr double kC5 = 945.0 / 42240.0;
inline constexpr double kC6 = 10395.0 / 599040.0;

}  // namespace ArcCosDetail

// The fast form: true with Angle = arccos u rounded to float when u lies
// in kSeriesFloor .. 1 (1 excluded) and the error bound leaves no doubt
// about the float result; false otherwise.
inline bool ArcCosBySeries(float u, float& Angle) {
    using namespace ArcCosDetail;
    if (!(u >= kSeriesFloor && u < 1.0f)) return false;
    // arccos u = 2 arcsin s with s = sqrt(z), z = (1 - u) / 2 (exact for u
    // in 0.5 .. 1). The series runs in z, beside the root rather than after
    // it, in pairs of terms (Estrin's scheme) to keep its chain short.
    const double z = (1.0 - static_cast<double>(u)) * 0.5;
    const double s = std::sqrt(z);
    const double z2 = z * z;
    const double series = ((kC1 + kC2 * z) + z2 * ((kC3 + kC4 * z) + z2 * (kC5 + kC6 * z))) * z;
    const double angle = 2.0 * (s + s * series);
    const float low = static_cast<float>(angle * (1.0 - kTolerance));
    const float high = static_cast<float>(angle * (1.0 + kTolerance));
    Angle = low;
    return low == high;
}

// arccos u rounded to float, equal to static_cast<float>(std::acos(u)) for
// every float u in -1 .. 1. Near u = 1, where a smooth streamline's steps
// turn, the series answers; whenever its error bound leaves the float result
// in any doubt the library's arccos decides, so the fast form never changes
// a result: it only spares the library call.
inline float ArcCosAsFloat(float u) {
    float angle = 0;
    if (ArcCosBySeries(u, angle)) return angle;
    return static_cast<float>(std::acos(static_cast<double>(u)));
}
