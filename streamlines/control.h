#pragma once
// How a caller steers a long streamline placement from another thread: it can
// ask the placement to stop, and it can read how far the placement has got.
//
// The engine runs on one thread and calls Publish and IsCancelled; any other
// thread may call Cancel and read the progress. The engine looks at the flag
// often enough (every few thousand samples) that a cancel is honoured within
// tens of milliseconds; a cancelled placement keeps the streamlines it had
// completed and reports that it did not finish. The object must outlive the
// placement it steers. Plain C++: the engine knows nothing of the GUI.

#include <atomic>
#include <cstddef>

class TPlacementControl {
public:
    // Any thread: asks the placement to stop as soon as it next looks.
    void Cancel() { FCancelled.store(true, std::memory_order_relaxed); }
    bool IsCancelled() const { return FCancelled.load(std::memory_order_relaxed); }

    // Engine thread: the samples placed so far and the engine's estimate of
    // the samples the whole placement takes (0 while unknown).
    void Publish(std::size_t samplesPlaced, std::size_t estimatedSamples) {
        FEstimated.store(estimatedSamples, std::memory_order_relaxed);
        FPlaced.store(samplesPlaced, std::memory_order_relaxed);
    }
    std::size_t SamplesPlaced() const { return FPlaced.load(std::memory_order_relaxed); }
    std::size_t EstimatedSamples() const { return FEstimated.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> FCancelled{false};
    std::atomic<std::size_t> FPlaced{0};
    std::atomic<std::size_t> FEstimated{0};
};
