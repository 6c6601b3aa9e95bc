#include "view/lineoverlap.h"

#include <algorithm>

namespace {

bool IsLine(const TLineMask& mask, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < mask.Width && y < mask.Height &&
           mask.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(mask.Width) + static_cast<std::size_t>(x)] != 0;
}

bool LineWithin(const TLineMask& mask, int32_t x, int32_t y, int32_t reach) {
    for (int32_t dy = -reach; dy <= reach; ++dy)
        for (int32_t dx = -reach; dx <= reach; ++dx)
            if (dx * dx + dy * dy <= reach * reach && IsLine(mask, x + dx, y + dy)) return true;
    return false;
}

}  // namespace

double LineOverlap(const TLineMask& from, const TLineMask& to, int32_t reach) {
    const int32_t width = std::min(from.Width, to.Width);
    const int32_t height = std::min(from.Height, to.Height);
    std::size_t lines = 0, kept = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            if (!IsLine(from, x, y)) continue;
            ++lines;
            if (LineWithin(to, x, y, reach)) ++kept;
        }
    return lines == 0 ? 1.0 : static_cast<double>(kept) / static_cast<double>(lines);
}
