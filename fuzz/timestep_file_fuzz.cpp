#include <cstdint>
#include <string>
#include <string_view>

#include "dataset/vis.h"
#include "fuzz/fuzz_file.h"

// The first 40 bytes are a grid header, the rest a timestep file for it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kGridHeaderSize) return 0;
    TGridHeader header;
    try {
        header = ParseGridHeader(std::span<const char, kGridHeaderSize>(reinterpret_cast<const char*>(data), kGridHeaderSize));
    } catch (const EQuorvelError&) {
        return 0;
    }
    const uint8_t* body = data + kGridHeaderSize;
    const size_t bodySize = size - kGridHeaderSize;
    const bool reverse = header.Timesteps & 1;
    const bool hurricane = header.Timesteps & 2;
    try {
        const TDataSet values = ParseDataSet(std::string_view(reinterpret_cast<const char*>(body), bodySize),
                                             header, reverse, hurricane, "fuzz");
        if (static_cast<int64_t>(values.Length()) * 4 != TimestepFileSize(header)) __builtin_trap();
    } catch (const EQuorvelError&) {
    }
    const TFuzzFile file(body, bodySize, ".dat");
    try {
        const TDataSet values = LoadDataSet(file.Path(), header, reverse, hurricane);
        if (values.Length() * 4 != bodySize) __builtin_trap();
    } catch (const EQuorvelError&) {
    }
    return 0;
}
