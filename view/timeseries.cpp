#include "view/timeseries.h"

std::shared_ptr<const TTimeSeries> TimeSeriesOf(std::shared_ptr<const TDataSource> source) {
    auto series = std::make_shared<TTimeSeries>();
    for (std::size_t k = 0; k < source->TimestepCount(); ++k) series->Times.push_back(source->TimestepTime(k));
    series->Load = [source](std::size_t index) { return source->LoadTimestep(index); };
    return series;
}
