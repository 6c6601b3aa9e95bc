#include <cstdint>
#include <string>

#include "dataset/netcdf.h"
#include "fuzz/fuzz_file.h"

// The bytes as a NetCDF file: listed, opened with what the file suggests,
// and its first and last timesteps loaded and named.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TFuzzFile file(data, size, ".nc");
    try {
        (void)InspectNetCDF(file.Path());
    } catch (const EQuorvelError&) {
    }
    try {
        const auto source = TNetCDFSource::Open(file.Path());
        const TGridData& grid = source->Grid();
        if (grid.PointCount() != static_cast<std::size_t>(grid.DimX) * grid.DimY) __builtin_trap();
        const std::size_t count = source->TimestepCount();
        for (std::size_t index : {std::size_t{0}, count - 1}) {
            if (index >= count) continue;
            (void)source->TimestepLabel(index);
            const TDataSet values = source->LoadTimestep(index);
            if (values.Length() != grid.PointCount() * static_cast<std::size_t>(RecordStride(grid)))
                __builtin_trap();
        }
    } catch (const EQuorvelError&) {
    }
    return 0;
}
