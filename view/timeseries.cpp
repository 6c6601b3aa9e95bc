#include "view/timeseries.h"

#include <map>
#include <mutex>

namespace {

// The timesteps loaded first, up to a number of bytes; safe from any thread.
class TKeptTimesteps {
public:
    explicit TKeptTimesteps(std::size_t bytes) : FBudget(bytes) {}

    TDataSet Load(const TDataSource& source, std::size_t index) {
        {
            const std::lock_guard<std::mutex> lock(FLock);
            if (const auto kept = FKept.find(index); kept != FKept.end()) return kept->second;
        }
        // Loaded outside the lock: other frames need not wait for it.
        TDataSet data = source.LoadTimestep(index);
        const std::size_t bytes = data.Length() * sizeof(float);
        const std::lock_guard<std::mutex> lock(FLock);
        if (FBytes + bytes <= FBudget && FKept.emplace(index, data).second) FBytes += bytes;
        return data;
    }

private:
    const std::size_t FBudget;
    std::mutex FLock;
    std::map<std::size_t, TDataSet> FKept;  // guarded by FLock
    std::size_t FBytes = 0;                 // of FKept
};

}  // namespace

std::shared_ptr<const TTimeSeries> TimeSeriesOf(std::shared_ptr<const TDataSource> source, std::size_t keptBytes) {
    auto series = std::make_shared<TTimeSeries>();
    for (std::size_t k = 0; k < source->TimestepCount(); ++k) series->Times.push_back(source->TimestepTime(k));
    if (keptBytes == 0) {
        series->Load = [source](std::size_t index) { return source->LoadTimestep(index); };
    } else {
        auto kept = std::make_shared<TKeptTimesteps>(keptBytes);
        series->Load = [source, kept](std::size_t index) { return kept->Load(*source, index); };
    }
    return series;
}
