// Placement memory handed from one placement to the next.

#include "streamlines/ess.h"

std::size_t TPlacementMemory::CapacityBytes() const {
    return Samples.CapacityBytes() + Streamlines.capacity() * sizeof(Streamlines[0]) +
           Rejected.capacity() * sizeof(TSeedPoint) +
           (Forward.capacity() + Backward.capacity()) * sizeof(TStreamSample) + SepGrid.CapacityBytes();
}

std::size_t TIntegrator::MemoryBytes() const {
    return FSamples.CapacityBytes() + FStreamlines.capacity() * sizeof(FStreamlines[0]) +
           FRejected.capacity() * sizeof(TSeedPoint) +
           (FForward.capacity() + FBackward.capacity()) * sizeof(TStreamSample) + FSepGrid.MemoryBytes();
}

TPlacementMemory TPlacementMemoryPool::Take() {
    const std::lock_guard<std::mutex> lock(FLock);
    if (FKept.empty()) return {};
    TPlacementMemory memory = std::move(FKept.back());
    FKept.pop_back();
    return memory;
}

void TPlacementMemoryPool::GiveBack(TPlacementMemory&& Memory) {
    if (Memory.CapacityBytes() > kLargestKeptBytes) return;
    const std::lock_guard<std::mutex> lock(FLock);
    if (FKept.size() < kKeptMemories) FKept.push_back(std::move(Memory));
}

std::size_t TPlacementMemoryPool::KeptCount() const {
    const std::lock_guard<std::mutex> lock(FLock);
    return FKept.size();
}
