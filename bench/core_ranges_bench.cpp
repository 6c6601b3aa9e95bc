// What showing a timestep costs in value ranges: the ranges of every record
// component, the largest speed and the background's range (a field and the
// speed) of a 4096 x 2048 timestep with three additional fields, measured
// when it loads and read when it is shown.

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <vector>

#include "dataset/recordranges.h"
#include "tools/fields.h"
#include "view/backgroundfield.h"
#include "view/framerequest.h"

namespace {

constexpr int32_t kDimX = 4096;
constexpr int32_t kDimY = 2048;
constexpr int32_t kFields = 3;

const TFieldData& LargeTimestep() {
    static const TFieldData timestep = [] {
        TFieldData built;
        built.Grid.DimX = kDimX;
        built.Grid.DimY = kDimY;
        built.Grid.DimZ = 1;
        built.Grid.AdditionalFields = kFields;
        const std::size_t length = static_cast<std::size_t>(kDimX) * kDimY * RecordStride(built.Grid);
        std::shared_ptr<float[]> values(new float[length]);
        // Values of both signs and a NaN record now and then, as land leaves them.
        for (std::size_t n = 0; n < length; ++n)
            values[n] = (n / 6) % 1009 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                            : static_cast<float>(static_cast<int>(n % 977) - 488);
        built.Data = TDataSet(std::move(values), length);
        return built;
    }();
    return timestep;
}

void ShowTimestepRanges(benchmark::State& state) {
    const TFieldData& timestep = LargeTimestep();
    TDataRanges ranges;
    for (auto _ : state) {
        const TDataSet loaded = WithRanges(timestep.Data, RecordStride(timestep.Grid));
        ranges.Update(timestep.Grid, loaded);
        benchmark::DoNotOptimize(BackgroundRange(timestep.Grid, loaded, kFirstField));
        benchmark::DoNotOptimize(BackgroundRange(timestep.Grid, loaded, kSpeedField));
    }
    benchmark::DoNotOptimize(ranges.FMaxMagnitude);
    state.SetLabel("4096 x 2048, 6 values per record");
}
BENCHMARK(ShowTimestepRanges)->Unit(benchmark::kMillisecond);

}  // namespace
