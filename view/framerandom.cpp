#include "view/framerandom.h"

namespace {

// The finaliser of MurmurHash3: every bit of the result depends on every bit
// of h, and 0 stays 0.
uint32_t Spread(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// Odd multipliers that keep neighbouring windows and timesteps far apart
// before they are spread.
constexpr uint32_t kWindowStride = 0x9E3779B9u;
constexpr uint32_t kTimestepStride = 0x7FEB352Du;

}  // namespace

uint32_t FrameRandomSeed(uint32_t windowStream, int32_t timestep) {
    const uint32_t mixed = windowStream * kWindowStride + static_cast<uint32_t>(timestep) * kTimestepStride;
    return kDefaultFrameSeed ^ Spread(mixed);
}

int32_t TFrameRandom::Draw(int32_t range) {
    if (range < 1) return 0;
    std::uniform_int_distribution<int32_t> draw(0, range - 1);
    return draw(FGenerator);
}
