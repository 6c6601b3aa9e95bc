#include "view/timestepcaption.h"

#include <cstdio>
#include <string>

std::string TimestepCaption(int32_t timestep, int32_t count, float delta) {
    // k times a float delta in double, shown with six significant digits so
    // that 7 * 0.05 reads 0.35 and not 0.350000005.
    const double time = static_cast<double>(timestep) * static_cast<double>(delta) + 0.0;
    char text[96];
    std::snprintf(text, sizeof text, "Timestep %d of %d, t = %.6g", static_cast<int>(timestep),
                  static_cast<int>(count), time);
    return text;
}

std::string TimestepCaption(int32_t timestep, int32_t count) {
    return "Timestep " + std::to_string(timestep) + " of " + std::to_string(count) + ", ";
}
