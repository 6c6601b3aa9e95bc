#pragma once
// How steady the streamlines of an animation look: the share of the line
// pixels of one frame that lie within a small reach of a line pixel of the
// next. Two unrelated evenly spaced placements overlap by about the share
// of the picture that lies within the reach of any line; a coherent
// animation of a flow that changes little keeps most of its lines.

#include <cstdint>
#include <vector>

// Frame pixels, row after row: nonzero where a line is drawn.
struct TLineMask {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;
};

inline constexpr int32_t kOverlapReach = 2;  // frame pixels

// The share of from's line pixels with a line pixel of to at a distance of
// at most reach (Euclidean, pixel centres); 1 when from has none. Masks of
// different sizes are compared over the part they share.
double LineOverlap(const TLineMask& from, const TLineMask& to, int32_t reach = kOverlapReach);
