#include "view/timeseries.h"

#include <mutex>

TDataSet LoadTimestepShared(const TDataSource& source, std::size_t index) {
    static std::mutex libraryLock;
    if (dynamic_cast<const TFileDataSource*>(&source)) return source.LoadTimestep(index);
    const std::lock_guard<std::mutex> guard(libraryLock);
    return source.LoadTimestep(index);
}

std::shared_ptr<const TTimeSeries> TimeSeriesOf(std::shared_ptr<const TDataSource> source) {
    auto series = std::make_shared<TTimeSeries>();
    for (std::size_t k = 0; k < source->TimestepCount(); ++k) series->Times.push_back(source->TimestepTime(k));
    series->Load = [source](std::size_t index) { return LoadTimestepShared(*source, index); };
    return series;
}
