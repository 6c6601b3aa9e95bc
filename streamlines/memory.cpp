// Placement memory handed from one placement to the next.

#include "streamlines/memory.h"

std::size_t TPlacementMemory::CapacityBytes() const {
    return PlacementBufferBytes(Samples, Streamlines, Rejected, Forward, Backward) + SepGrid.CapacityBytes();
}

// Hands out the memory given back last; with nothing kept, the caller gets an empty one and
// allocates as it goes.
TPlacementMemory TPlacementMemoryPool::Take() {
    const std::lock_guard<std::mutex> lock(FLock);
    if (FKept.empty()) return {};
    TPlacementMemory memory = std::move(FKept.back());
    FKept.pop_back();
    return memory;
}

void TPlacementMemoryPool::GiveBack(TPlacementMemory&& Memory) {
    // Needs no lock, as it reads only the caller's memory.
    if (Memory.CapacityBytes() > kLargestKeptBytes) return;
    const std::lock_guard<std::mutex> lock(FLock);
    // Memory is moved from only when there is room; otherwise its buffers stay with the caller's
    // object and are freed with it.
    if (FKept.size() < kKeptMemories) FKept.push_back(std::move(Memory));
}

std::size_t TPlacementMemoryPool::KeptCount() const {
    const std::lock_guard<std::mutex> lock(FLock);
    return FKept.size();
}
