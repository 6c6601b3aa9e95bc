// The background's colour blend rounds every channel to nearest, ties to
// even, as the library's nearbyint does; its fast conversion must agree on
// every tie and every value between two colours.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "view/colourmap.h"

namespace {

uint32_t ReferenceBlend(uint32_t from, uint32_t to, float g) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double a = (from >> shift) & 0xFF;
        const double b = (to >> shift) & 0xFF;
        const double mixed = (1.0 - static_cast<double>(g)) * a + static_cast<double>(g) * b;
        result |= (static_cast<uint32_t>(static_cast<int32_t>(std::nearbyint(mixed))) & 0xFF) << shift;
    }
    return result;
}

TEST(BlendBGR, RoundsEveryChannelAsNearbyint) {
    // Channel pairs whose blends at g = 1/2, 1/4, ... fall on ties, and
    // pairs across the whole range; g runs over every 1/1024 from -1/4 to
    // 5/4 (a held scale can put a value beyond the current one).
    const uint32_t channels[] = {0, 1, 2, 3, 5, 127, 128, 200, 254, 255};
    for (const uint32_t a : channels)
        for (const uint32_t b : channels) {
            const uint32_t from = a | (b << 8) | (255u << 16);
            const uint32_t to = b | (a << 8) | (3u << 16);
            for (int k = -256; k <= 1280; ++k) {
                const float g = static_cast<float>(k) / 1024.0f;
                ASSERT_EQ(BlendBGR(from, to, g), ReferenceBlend(from, to, g)) << a << " " << b << " g " << g;
            }
        }
    EXPECT_EQ(BlendBGR(0x000000, 0x010101, 0.5f), 0x000000u);  // 0.5 rounds to 0
    EXPECT_EQ(BlendBGR(0x000000, 0x030303, 0.5f), 0x020202u);  // 1.5 rounds to 2
}

}  // namespace
