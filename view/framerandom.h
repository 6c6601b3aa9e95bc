#pragma once
// The random choices of one frame (the seed grid point of a streamline
// placement). Each frame draws from a generator of its own, started from a
// number its request carries, so that the same request draws the same
// picture on any thread and in any order: frames of a series can be
// composed in parallel, and a window redrawn at the same timestep shows the
// same streamlines again.

#include <cstdint>
#include <random>

// Where a frame's generator starts. The first window's frame of timestep 0
// starts where the generator's default state is, so its first frame draws
// the seeds a fresh run of the viewer always drew.
inline constexpr uint32_t kFirstWindowStream = 0;
inline constexpr uint32_t kDefaultFrameSeed = std::mt19937::default_seed;

// The start of the generator of the frame of timestep of the window (or
// series) numbered windowStream; kDefaultFrameSeed for the first window's
// timestep 0, well-spread numbers for every other pair.
uint32_t FrameRandomSeed(uint32_t windowStream, int32_t timestep);

class TFrameRandom {
public:
    explicit TFrameRandom(uint32_t seed) : FGenerator(seed) {}
    // A uniform integer from 0 to range - 1; 0 for a range below 1.
    int32_t Draw(int32_t range);

private:
    std::mt19937 FGenerator;
};
