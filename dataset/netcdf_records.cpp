#include "dataset/netcdf_records.h"

#include <mutex>
#include <utility>

namespace {

// The one kept array and its length, under its lock: data sets are
// dropped on whichever thread held them last.
struct TKeptRecords {
    std::mutex Lock;
    std::unique_ptr<float[]> Records;
    std::size_t Length = 0;
};

// Never destroyed: a data set may be dropped while the program ends.
TKeptRecords& Kept() {
    static TKeptRecords* const kept = new TKeptRecords;
    return *kept;
}

void Keep(float* records, std::size_t length) {
    std::unique_ptr<float[]> dropped(records);
    TKeptRecords& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    std::swap(kept.Records, dropped);  // the one kept before is freed outside the lock
    kept.Length = length;
}

// The kept array when it has this length, else fresh memory; a kept array
// of another length is freed first rather than kept idle.
std::unique_ptr<float[]> KeptOrFresh(std::size_t length) {
    TKeptRecords& kept = Kept();
    std::unique_ptr<float[]> records;
    std::size_t keptLength = 0;
    {
        const std::lock_guard<std::mutex> lock(kept.Lock);
        records = std::move(kept.Records);
        keptLength = std::exchange(kept.Length, 0);
    }
    if (records && keptLength == length) return records;
    records.reset();
    return std::make_unique_for_overwrite<float[]>(length);
}

}  // namespace

std::shared_ptr<float[]> TakeRecords(std::size_t length) {
    // Should the count's own memory fail, the deleter keeps the records.
    return std::shared_ptr<float[]>(KeptOrFresh(length).release(),
                                    [length](float* dropped) { Keep(dropped, length); });
}
