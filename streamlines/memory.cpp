// Placement memory handed from one placement to the next.

#include "streamlines/ess.h"

namespace {

// The bytes held by a placement's buffers other than its separation grid's,
// in an engine or handed on.
template <class TSamples, class TStreamlines>
std::size_t BufferBytes(const TSamples& Samples, const TStreamlines& Streamlines, const std::vector<TSeedPoint>& Rejected,
                        const THalfStreamline& Forward, const THalfStreamline& Backward) {
    // Capacities are counted rather than sizes, because a cleared vector still holds its
    // allocation. The sizeof operand is not evaluated, so an empty streamline list is fine here.
    return Samples.CapacityBytes() + Streamlines.capacity() * sizeof(Streamlines[0]) +
           Rejected.capacity() * sizeof(TSeedPoint) + (Forward.capacity() + Backward.capacity()) * sizeof(TStreamSample);
}

}  // namespace

std::size_t TPlacementMemory::CapacityBytes() const {
    return BufferBytes(Samples, Streamlines, Rejected, Forward, Backward) + SepGrid.CapacityBytes();
}

std::size_t TIntegrator::MemoryBytes() const {
    return BufferBytes(FSamples, FStreamlines, FRejected, FForward, FBackward) + FSepGrid.MemoryBytes();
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
