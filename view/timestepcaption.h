#pragma once
// Which time a picture shows, in words: "Timestep k of n, t = k · delta",
// with k counted from 0 as the track bar counts (timestep 0 lies at t = 0).

#include <cstdint>
#include <string>

std::string TimestepCaption(int32_t timestep, int32_t count, float delta);
// Its heading alone, "Timestep k of n, ", for a time named otherwise.
std::string TimestepCaption(int32_t timestep, int32_t count);
