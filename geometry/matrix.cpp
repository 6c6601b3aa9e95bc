/*
 * Builds and combines 3 x 3 scale-and-translate transforms. MatScale lays down the diagonal that
 * the identity and translation builders start from, and MatInverse composes both kinds through
 * MatMultiply.
 */
#include "geometry/matrix.h"

#include <cmath>

// Exact comparison without tolerance: 0 equals -0, and a matrix holding a NaN is unequal even to
// itself.
bool operator==(const TMatrix3& a, const TMatrix3& b) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

TMatrix3 MatIdentity() { return MatScale(Vector2(1.0f, 1.0f)); }

TMatrix3 MatScale(TVector2 v) {
    // Starts as all zeros, so only the diagonal needs setting.
    TMatrix3 result;
    result.m[0][0] = v.x;
    result.m[1][1] = v.y;
    result.m[2][2] = 1.0f;
    return result;
}

TMatrix3 MatTranslate(TVector2 v) {
    TMatrix3 result = MatScale(Vector2(1.0f, 1.0f));
    result.m[0][2] = v.x;
    result.m[1][2] = v.y;
    return result;
}

TMatrix3 MatMultiply(const TMatrix3& a, const TMatrix3& b) {
    TMatrix3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Float products are exact in double, so rounding starts at the additions.
            const double sum = static_cast<double>(a.m[r][0]) * b.m[0][c] +
                               static_cast<double>(a.m[r][1]) * b.m[1][c] +
                               static_cast<double>(a.m[r][2]) * b.m[2][c];
            result.m[r][c] = static_cast<float>(sum);
        }
    return result;
}

// With v.z = 1 the translation applies in full; with v.z = 0 it drops out, as suits a direction.
TVector3 MatTransform(const TMatrix3& m, TVector3 v) {
    auto row = [&](int r) {
        return static_cast<float>(static_cast<double>(m.m[r][0]) * v.x +
                                  static_cast<double>(m.m[r][1]) * v.y +
                                  static_cast<double>(m.m[r][2]) * v.z);
    };
    return {row(0), row(1), row(2)};
}

TMatrix3 MatInverse(const TMatrix3& m) {
    constexpr const char* kContext = "while inverting a transform with a zero scale";
    const float inverseX = DivideChecked(1.0, m.m[0][0], kContext);
    const float inverseY = DivideChecked(1.0, m.m[1][1], kContext);
    const TMatrix3 scale = MatScale(Vector2(inverseX, inverseY));
    const TMatrix3 translate = MatTranslate(Vector2(-m.m[0][2], -m.m[1][2]));
    // Undoes the translation first, then the scale: with scale 2 and translation 6, 10 goes to 4,
    // then 2. The stored translation is therefore -3, not -6.
    return MatMultiply(scale, translate);
}
