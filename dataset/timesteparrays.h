#pragma once
// A store of the arrays timesteps are read into, each given back to the
// store once the last data set holding it lets go, and handed out again.
// Frames that read one timestep after another then read into memory touched
// before rather than into fresh pages, whose first touch costs a fault and a
// cleared page each: on a large grid, with several frames at once, more than
// reading the file itself. The store keeps no more arrays than it has still
// to hand out: the others are freed as they come back, on the thread that
// lets go of them, rather than all at once when the store ends.

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class TTimestepArrays : public std::enable_shared_from_this<TTimestepArrays> {
public:
    // takes: how many arrays the store will be asked for.
    explicit TTimestepArrays(std::size_t takes) : FTakesLeft(takes) {}
    // A store asked for arrays without end (one timestep after another in a
    // window), which keeps the one array given back last, in place of any
    // kept before, and lets go of it when an array of another count is
    // asked for rather than keep it idle.
    static std::shared_ptr<TTimestepArrays> KeepingTheLatest();

    // An array of count values, its contents undefined: one given back
    // before when one of that count is kept, a new one otherwise. It comes
    // back to the store when the last copy of the pointer goes, provided the
    // store is held by a std::shared_ptr and still lives; else it is freed.
    // Raises std::bad_alloc.
    std::shared_ptr<float[]> Take(std::size_t count);
    // How many arrays are kept, given back and not taken again.
    std::size_t KeptCount() const;

private:
    struct TKept {
        std::unique_ptr<float[]> Values;
        std::size_t Count = 0;
    };
    std::unique_ptr<float[]> TakeKept(std::size_t count);
    void GiveBack(float* values, std::size_t count) noexcept;

    mutable std::mutex FLock;
    std::vector<TKept> FKept;    // guarded by FLock
    std::size_t FTakesLeft;      // guarded by FLock; fixed at 1 when FKeepsLatest
    bool FKeepsLatest = false;
};
