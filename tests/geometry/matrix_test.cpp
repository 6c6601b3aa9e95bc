/*
 * Pins down the arithmetic of the geometry helpers with inputs small enough to work out by hand,
 * along with the way failures surface. A division by zero or a result beyond the float range must
 * raise EQuorvelError, whereas normalising a zero vector and rounding a huge number to int have
 * defined results. Rows builds the matrices for the inverse tests. ExpectVector tolerates a few
 * units in the last place, while EXPECT_EQ is used where a result must be exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/matrix.h"

namespace {

// Leaves m[2][0] and m[2][1] as TMatrix3 initialises them; the tests compare whole matrices built
// this way.
TMatrix3 Rows(float a, float b, float c, float d, float e, float f) {
    TMatrix3 m;
    m.m[0][0] = a; m.m[0][1] = b; m.m[0][2] = c;
    m.m[1][0] = d; m.m[1][1] = e; m.m[1][2] = f;
    m.m[2][2] = 1.0f;
    return m;
}

void ExpectVector(TVector2 actual, float x, float y) {
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

}  // namespace

TEST(Vectors, NormalizeAndLength) {
    // A zero vector has no direction; it comes back as zero instead of raising a division by zero.
    ExpectVector(VecNormalize(Vector2(0, 0)), 0, 0);
    ExpectVector(VecNormalize(Vector2(3, 4)), 0.6f, 0.8f);
    EXPECT_EQ(VecLength(Vector2(3, 4)), 5.0);
    // The division uses the float-rounded length: 0.1 / float(0.1) is exactly 1.
    EXPECT_EQ(VecNormalize(Vector2(0.1f, 0.0f)).x, 1.0f);
}

TEST(Vectors, NormalizeOfALengthBeyondTheFloatRangeIsAnOverflow) {
    // Each component fits in a float, their length does not.
    try {
        // The length is sqrt(2) * 3e38, about 4.2e38, while the largest float is about 3.4e38.
        VecNormalize(Vector2(3e38f, 3e38f));
        FAIL() << "a length beyond the float range was divided by";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(), "Floating point overflow while normalising a vector");
    }
    // The largest float itself is still a length.
    ExpectVector(VecNormalize(Vector2(3.4e38f, 0.0f)), 1, 0);
}

TEST(Vectors, PerpendicularTurnsCounterClockwise) {
    ExpectVector(VecPerpendicular(Vector2(0, 0), Vector2(1, 0)), 0, 1);
    ExpectVector(VecPerpendicular(Vector2(0, 0), Vector2(0, 1)), -1, 0);
    ExpectVector(VecPerpendicular(Vector2(2, 3), Vector2(2, 3)), 0, 0);
    // The difference (0, 4) turned left is (-4, 0), and dividing by its length 4 gives (-1, 0).
    // Coinciding points, as above, give zero.
    ExpectVector(VecPerpendicular(Vector2(1, 1), Vector2(1, 5)), -1, 0);
}

TEST(Vectors, CrossDotDistance) {
    EXPECT_EQ(VecCross(Vector2(1, 0), Vector2(0, 1)), 1.0f);
    EXPECT_EQ(VecCross(Vector2(0, 1), Vector2(1, 0)), -1.0f);
    EXPECT_EQ(VecDistSqr(Vector2(1, 1), Vector2(4, 5)), 25.0f);
    EXPECT_EQ(VecDot(Vector2(2, 3), Vector2(4, -1)), 5.0f);
    ExpectVector(VecAdd(Vector2(1, 2), Vector2(3, 4)), 4, 6);
    ExpectVector(VecSub(Vector2(1, 2), Vector2(3, 5)), -2, -3);
    ExpectVector(VecScale(Vector2(1, -2), 1.5f), 1.5f, -3);
    ExpectVector(VecNegate(Vector2(1, -2)), -1, 2);
    EXPECT_EQ(MakePoint(-3, 7), (TPoint{-3, 7}));
}

TEST(Matrices, ProductAppliesRightOperandFirst) {
    // Scaling first takes (1, 1) to (3, 3) and the translation then to (4, 5); the opposite order
    // would give (6, 9).
    const TMatrix3 m = MatMultiply(MatTranslate(Vector2(1, 2)), MatScale(Vector2(3, 3)));
    const TVector3 p = MatTransform(m, Vector3(1, 1, 1));
    EXPECT_EQ(p, Vector3(4, 5, 1));
    EXPECT_EQ(MatMultiply(MatIdentity(), m), m);
}

TEST(Matrices, InverseOfScaleAndTranslate) {
    // The scales invert to 1/2 and 1/4, and the translation becomes -1 * 0.5 and -2 * 0.25.
    const TMatrix3 inverse = MatInverse(Rows(2, 0, 1, 0, 4, 2));
    EXPECT_EQ(inverse, Rows(0.5f, 0, -0.5f, 0, 0.25f, -0.5f));
    // Off-diagonal and bottom-row entries are ignored.
    TMatrix3 skewed = Rows(2, 9, 1, 9, 4, 2);
    skewed.m[2][0] = 7;
    EXPECT_EQ(MatInverse(skewed), inverse);
}

TEST(Matrices, InverseOfZeroScaleRaises) {
    // One matrix has a zero x scale, the other a zero y scale, so both divisions are checked.
    for (const TMatrix3& singular : {Rows(0, 0, 1, 0, 4, 2), Rows(2, 0, 1, 0, 0, 2)}) {
        try {
            MatInverse(singular);
            FAIL() << "no error raised";
        } catch (const EQuorvelError& error) {
            EXPECT_NE(std::string(error.what()).find("division by zero"), std::string::npos);
        }
    }
    // 1 / denormal does not fit in a float: overflow, not infinity.
    EXPECT_THROW(MatInverse(Rows(1e-40f, 0, 0, 0, 1, 0)), EQuorvelError);
}

TEST(Rounding, NearestTiesToEvenAndSaturates) {
    EXPECT_EQ(RoundToInt(0.5), 0);
    EXPECT_EQ(RoundToInt(1.5), 2);
    EXPECT_EQ(RoundToInt(2.5), 2);
    EXPECT_EQ(RoundToInt(-0.5), 0);
    EXPECT_EQ(RoundToInt(-1.5), -2);
    EXPECT_EQ(RoundToInt(127.5), 128);
    EXPECT_EQ(RoundToInt(1e300), INT32_MAX);
    EXPECT_EQ(RoundToInt(-1e300), INT32_MIN);
    // Truncation goes towards zero; rounding down would give -2.
    EXPECT_EQ(TruncToInt(-1.7), -1);
    EXPECT_EQ(SignOfDifference(1.0f, 1.0f), 0);
    EXPECT_EQ(SignOfDifference(1.0f, 2.0f), -1);
}

TEST(Rounding, CheckedDivision) {
    EXPECT_EQ(DivideChecked(1, 4, ""), 0.25f);
    EXPECT_THROW(DivideChecked(1, 0, ""), EQuorvelError);
    EXPECT_THROW(DivideChecked(0, 0, ""), EQuorvelError);
    // The quotient 1e60 fits in a double but not in a float.
    EXPECT_THROW(DivideChecked(1e30, 1e-30, ""), EQuorvelError);
}
