#pragma once
// A store of plain values handed out in contiguous runs that never move.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

// Contiguous runs of plain values carved out of a few large chunks. A run
// never moves once handed out and growing the store copies nothing, so memory
// is written once; chunks double in size up to kLargestChunk values (a larger
// request gets a chunk of its own). Values are left uninitialised. Reset
// forgets every run but keeps the chunks, which the next runs are carved from
// again: a store that serves placement after placement faults its memory in
// once, not once per placement.
template <class T>
class TChunkStore {
public:
    static constexpr std::size_t kFirstChunk = 4096;
    static constexpr std::size_t kLargestChunk = std::size_t{1} << 20;

    T* Allocate(std::size_t count) {
        if (count > FFree) NextChunk(count);
        T* run = FNext;
        FNext += count;
        FFree -= count;
        return run;
    }
    void Reset() {
        FInUse = 0;
        FNext = nullptr;
        FFree = 0;
    }
    std::size_t CapacityBytes() const {
        std::size_t values = 0;
        for (const TChunk& chunk : FChunks) values += chunk.Size;
        return values * sizeof(T);
    }

private:
    struct TChunk {
        std::unique_ptr<T[]> Values;
        std::size_t Size = 0;
    };
    void NextChunk(std::size_t count) {
        // Kept chunks first, in order; one too small for the request is passed over.
        while (FInUse < FChunks.size()) {
            TChunk& kept = FChunks[FInUse++];
            if (kept.Size >= count) return Use(kept);
        }
        FChunkSize = FChunks.empty() ? kFirstChunk : std::min(FChunkSize * 2, kLargestChunk);
        const std::size_t size = std::max(count, FChunkSize);
        FChunks.push_back({std::make_unique_for_overwrite<T[]>(size), size});
        FInUse = FChunks.size();
        Use(FChunks.back());
    }
    void Use(TChunk& chunk) {
        FNext = chunk.Values.get();
        FFree = chunk.Size;
    }

    std::vector<TChunk> FChunks;
    std::size_t FInUse = 0;  // chunks handed out since the last Reset
    T* FNext = nullptr;
    std::size_t FFree = 0;
    std::size_t FChunkSize = 0;
};
