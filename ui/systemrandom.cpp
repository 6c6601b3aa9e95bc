#include "ui/systemrandom.h"

#include <mutex>
#include <random>

namespace {

// Frames may be composed on a worker thread while the GUI thread draws too.
std::mutex& GeneratorLock() {
    static std::mutex lock;
    return lock;
}

std::mt19937& Generator() {
    static std::mt19937 generator;  // default state, never reseeded
    return generator;
}

}  // namespace

int32_t SystemRandom(int32_t range) {
    if (range < 1) return 0;
    std::uniform_int_distribution<int32_t> draw(0, range - 1);
    const std::lock_guard<std::mutex> guard(GeneratorLock());
    return draw(Generator());
}

void RestartSystemRandom() {
    const std::lock_guard<std::mutex> guard(GeneratorLock());
    Generator() = std::mt19937();
}
