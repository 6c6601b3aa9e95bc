#pragma once
// Small value types and pure functions for all two-dimensional geometry:
// vectors, integer points and 3 x 3 scale-and-translate transforms acting on
// column vectors in homogeneous form. Results are stored as 32-bit floats;
// intermediates are formed in double. Transforms compose right to left:
// MatMultiply(a, b) applies b first.

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "geometry/error.h"
#include "geometry/floatops.h"

struct TVector2 {
    float x = 0;
    float y = 0;
};

struct TVector3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

// Nine floats stored row after row; m[r][c]. m[0][2] and m[1][2] hold the
// translation.
struct TMatrix3 {
    float m[3][3] = {};
};

// A pair of 32-bit signed integers: a pixel, or a pair of grid indices (i, j).
struct TPoint {
    int32_t x = 0;
    int32_t y = 0;
};

inline bool operator==(const TVector2& a, const TVector2& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const TVector3& a, const TVector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator==(const TPoint& a, const TPoint& b) { return a.x == b.x && a.y == b.y; }
bool operator==(const TMatrix3& a, const TMatrix3& b);

inline TVector2 Vector2(float x, float y) { return TVector2{x, y}; }
inline TPoint MakePoint(int32_t x, int32_t y) { return TPoint{x, y}; }
inline TVector3 Vector3(float x, float y, float z) { return TVector3{x, y, z}; }

// True when both components are finite numbers.
// {a / d, b / d}. Division is correctly rounded lane by lane, so one packed
// division gives both quotients exactly as two scalar ones would, in half
// the divider's time; streamline tracing divides in every step.
inline TVector2 QuotientsOf(float a, float b, float d) {
#if defined(__SSE2__)
    const __m128 q = _mm_div_ps(_mm_setr_ps(a, b, a, b), _mm_set1_ps(d));
    TVector2 result;
    _mm_storel_pi(reinterpret_cast<__m64*>(&result), q);
    return result;
#else
    return {a / d, b / d};
#endif
}

inline bool IsFiniteVector(TVector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Both components exactly zero (either sign): a vector without a direction.
inline bool IsZeroVector(TVector2 v) { return v.x == 0.0f && v.y == 0.0f; }

// The squares are exact in double; their sum and the root are rounded once each.
inline double VecLength(TVector2 v) {
    return std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
}
inline TVector2 VecAdd(TVector2 a, TVector2 b) { return {a.x + b.x, a.y + b.y}; }
inline TVector2 VecScale(TVector2 v, float s) { return {v.x * s, v.y * s}; }
inline TVector2 VecNegate(TVector2 v) { return {-v.x, -v.y}; }
inline TVector2 VecSub(TVector2 a, TVector2 b) { return {a.x - b.x, a.y - b.y}; }
// v divided by its length rounded to float (as every stored length is);
// (0, 0) for a zero vector. A length beyond the float range is the overflow
// error: dividing by it would quietly give (0, 0).
inline TVector2 VecNormalize(TVector2 v) {
    const float length = static_cast<float>(VecLength(v));
    if (length == 0.0f) return {0.0f, 0.0f};
    if (std::isinf(length)) [[unlikely]]
        throw EQuorvelError(std::string(kOverflowMessage) + " while normalising a vector");
    // The quotient of two floats rounded from double equals the float
    // quotient (double carries more than twice float's digits), so the
    // division is done in float.
    return QuotientsOf(v.x, v.y, length);
}
inline float VecDot(TVector2 a, TVector2 b) {
    return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y);
}
inline float VecCross(TVector2 a, TVector2 b) {
    return static_cast<float>(static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y);
}
inline float VecDistSqr(TVector2 a, TVector2 b) {
    const TVector2 d = VecSub(a, b);
    return VecDot(d, d);
}
// Unit normal of the segment from a to b: the direction a -> b turned by
// +90 degrees; (0, 0) when a == b.
inline TVector2 VecPerpendicular(TVector2 a, TVector2 b) {
    return VecNormalize(Vector2(a.y - b.y, b.x - a.x));
}

TMatrix3 MatIdentity();
TMatrix3 MatScale(TVector2 v);
TMatrix3 MatTranslate(TVector2 v);
TMatrix3 MatMultiply(const TMatrix3& a, const TMatrix3& b);
TVector3 MatTransform(const TMatrix3& m, TVector3 v);
// Inverse of a scale-and-translate matrix (reads m00, m11, m02, m12 only).
// A zero scale raises the division-by-zero error.
TMatrix3 MatInverse(const TMatrix3& m);
