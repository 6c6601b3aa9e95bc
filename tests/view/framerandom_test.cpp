// The start of each frame's random generator: the first window's first frame
// draws what a fresh generator draws, every other window and timestep starts
// elsewhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "view/framerandom.h"

namespace {

TEST(FrameRandomSeed, StartsTheFirstWindowsFirstFrameAtTheDefaultState) {
    EXPECT_EQ(FrameRandomSeed(kFirstWindowStream, 0), std::mt19937::default_seed);
    TFrameRandom frame(FrameRandomSeed(kFirstWindowStream, 0));
    std::mt19937 fresh;
    std::uniform_int_distribution<int32_t> draw(0, 999);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(frame.Draw(1000), draw(fresh));
}

TEST(FrameRandomSeed, DiffersBetweenWindowsAndTimesteps) {
    std::vector<uint32_t> seeds;
    for (uint32_t window = 0; window < 4; ++window)
        for (int32_t timestep = 0; timestep < 64; ++timestep) seeds.push_back(FrameRandomSeed(window, timestep));
    std::sort(seeds.begin(), seeds.end());
    EXPECT_EQ(std::adjacent_find(seeds.begin(), seeds.end()), seeds.end());
}

}  // namespace
