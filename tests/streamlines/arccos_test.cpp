// The turning angle's arccos must equal the library's arccos rounded to
// float for every float, and its series must answer for almost every cosine
// near 1.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "streamlines/arccos.h"

namespace {

float LibraryArcCos(float u) { return static_cast<float>(std::acos(static_cast<double>(u))); }

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ArcCos, EqualsTheLibraryForEveryFloatNearOne) {
    // Every float from 0.9 up to 1, the series' whole range included.
    long answered = 0, inRange = 0;
    for (float u = 0.9f; u <= 1.0f; u = std::nextafter(u, 2.0f)) {
        ASSERT_TRUE(SameBits(ArcCosAsFloat(u), LibraryArcCos(u))) << "u = " << u;
        float angle = 0;
        if (ArcCosBySeries(u, angle)) {
            ++answered;
            ASSERT_TRUE(SameBits(angle, LibraryArcCos(u))) << "u = " << u;
        }
        inRange += u >= ArcCosDetail::kSeriesFloor && u < 1.0f;
    }
    // The library is left only the rare float results that lie too close
    // to a rounding boundary for the error bound.
    EXPECT_GT(answered, inRange - inRange / 10000);
}

float FromBits(uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(ArcCos, EqualsTheLibraryAcrossTheWholeRange) {
    // Every 61st float of either sign from 0 to 1 in magnitude: all exponents.
    constexpr uint32_t kStride = 61;
    constexpr uint32_t kSign = 0x80000000u;
    const uint32_t one = std::bit_cast<uint32_t>(1.0f);
    int checked = 0;
    for (uint32_t bits = 0; bits <= one; bits += kStride) {
        for (const float u : {FromBits(bits), FromBits(bits | kSign)}) {
            ASSERT_TRUE(SameBits(ArcCosAsFloat(u), LibraryArcCos(u))) << "u = " << u;
            ++checked;
        }
    }
    EXPECT_GT(checked, 30000000);
    float angle = 0;
    EXPECT_FALSE(ArcCosBySeries(1.0f, angle));
    EXPECT_FALSE(ArcCosBySeries(std::numeric_limits<float>::quiet_NaN(), angle));
    EXPECT_EQ(ArcCosAsFloat(1.0f), 0.0f);
}

}  // namespace
