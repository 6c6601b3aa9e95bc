#include "ui/systemrandom.h"

#include <random>

namespace {

std::mt19937& Generator() {
    static std::mt19937 generator;  // default state, never reseeded
    return generator;
}

}  // namespace

int32_t SystemRandom(int32_t range) {
    if (range < 1) return 0;
    std::uniform_int_distribution<int32_t> draw(0, range - 1);
    return draw(Generator());
}

void RestartSystemRandom() { Generator() = std::mt19937(); }
