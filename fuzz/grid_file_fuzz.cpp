#include <cstdint>
#include <string>
#include <string_view>

#include "dataset/vis.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool reverse = size > 0 && (data[size - 1] & 1);
    const bool hurricane = size > 0 && (data[size - 1] & 2);
    std::size_t fromBytes = SIZE_MAX;
    try {
        const TGridData grid = ParseGrid(bytes, reverse, hurricane, "fuzz");
        fromBytes = grid.PointCount();
        // Every in-grid lookup must stay inside the point array.
        for (int32_t j = -1; j <= 2; ++j)
            for (int32_t i = -1; i <= 2; ++i) (void)GridPoint(grid, i, j);
    } catch (const EQuorvelError&) {
    }
    const TFuzzFile file(data, size, ".gri");
    try {
        const TGridData grid = LoadGrid(file.Path(), reverse, hurricane);
        // The file and the memory loader agree.
        if (grid.PointCount() != fromBytes) __builtin_trap();
    } catch (const EQuorvelError&) {
        if (fromBytes != SIZE_MAX) __builtin_trap();
    }
    return 0;
}
