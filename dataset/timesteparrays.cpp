#include "dataset/timesteparrays.h"

#include <algorithm>
#include <utility>

std::shared_ptr<TTimestepArrays> TTimestepArrays::KeepingTheLatest() {
    auto arrays = std::make_shared<TTimestepArrays>(1);
    arrays->FKeepsLatest = true;
    return arrays;
}

std::shared_ptr<float[]> TTimestepArrays::Take(std::size_t count) {
    std::unique_ptr<float[]> values = TakeKept(count);
    if (!values) values = std::make_unique_for_overwrite<float[]>(count);
    // Should the control block fail to allocate, the array goes back at once.
    return std::shared_ptr<float[]>(values.release(), [store = weak_from_this(), count](float* array) {
        if (const std::shared_ptr<TTimestepArrays> owner = store.lock())
            owner->GiveBack(array, count);
        else
            delete[] array;
    });
}

std::size_t TTimestepArrays::KeptCount() const {
    const std::lock_guard<std::mutex> lock(FLock);
    return FKept.size();
}

std::unique_ptr<float[]> TTimestepArrays::TakeKept(std::size_t count) {
    std::unique_ptr<float[]> values;
    std::vector<TKept> surplus;  // freed once the lock is let go
    const std::lock_guard<std::mutex> lock(FLock);
    if (FTakesLeft > 0 && !FKeepsLatest) --FTakesLeft;
    const auto kept = std::find_if(FKept.begin(), FKept.end(), [count](const TKept& k) { return k.Count == count; });
    if (kept != FKept.end()) {
        values = std::move(kept->Values);
        FKept.erase(kept);
    }
    if (FKeepsLatest) FKept.swap(surplus);  // one of another count only lies idle
    while (FKept.size() > FTakesLeft) {
        surplus.push_back(std::move(FKept.back()));
        FKept.pop_back();
    }
    return values;
}

void TTimestepArrays::GiveBack(float* values, std::size_t count) noexcept {
    std::unique_ptr<float[]> owned(values);
    try {
        std::vector<TKept> replaced;  // freed once the lock is let go
        const std::lock_guard<std::mutex> lock(FLock);
        if (FKeepsLatest) FKept.swap(replaced);
        if (FKept.size() < FTakesLeft) FKept.push_back({std::move(owned), count});
    } catch (...) {
        // No room to keep it: owned frees it.
    }
}
