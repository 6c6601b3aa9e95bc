#pragma once
// The buffers of a streamline placement, kept from one placement to the next.

#include <cstddef>
#include <mutex>
#include <span>
#include <vector>

#include "streamlines/chunkstore.h"
#include "streamlines/sepgrid.h"
#include "streamlines/tracesample.h"

// The bytes held by a placement's buffers other than its separation grid's,
// in an engine or handed on in a TPlacementMemory.
template <class TSamples, class TStreamlines>
std::size_t PlacementBufferBytes(const TSamples& Samples, const TStreamlines& Streamlines,
                                 const std::vector<TSeedPoint>& Rejected, const THalfStreamline& Forward,
                                 const THalfStreamline& Backward) {
    return Samples.CapacityBytes() + Streamlines.capacity() * sizeof(Streamlines[0]) +
           Rejected.capacity() * sizeof(TSeedPoint) + (Forward.capacity() + Backward.capacity()) * sizeof(TStreamSample);
}

// The buffers one placement fills: its samples, its separation grid and its
// half-streamlines. A window draws frame after frame, each with a new
// placement of about the same size; handing the buffers of the last one to
// the next spares it the allocation and, above all, the page faults of
// writing fresh memory.
struct TPlacementMemory {
    TChunkStore<TStreamSample> Samples;
    std::vector<std::span<const TStreamSample>> Streamlines;
    std::vector<TSeedPoint> Rejected;
    std::vector<TStreamSample> Forward, Backward;
    TDSepGrid::TMemory SepGrid;
    std::size_t CapacityBytes() const;
};

// Placement memory kept between the placements of one window (or of one
// series of frames). An engine takes a memory when it is built and gives it
// back when it is destroyed, so two engines alive at once (a kept placement
// and the next one) never share one. A pool keeps at most kKeptMemories,
// none larger than kLargestKeptBytes: one huge placement does not pin its
// memory for good.
class TPlacementMemoryPool {
public:
    static constexpr std::size_t kKeptMemories = 2;
    static constexpr std::size_t kLargestKeptBytes = std::size_t{256} << 20;

    // A kept memory, or an empty one when none is kept. Safe from any thread.
    TPlacementMemory Take();
    void GiveBack(TPlacementMemory&& Memory);
    std::size_t KeptCount() const;

private:
    mutable std::mutex FLock;
    std::vector<TPlacementMemory> FKept;  // guarded by FLock
};
