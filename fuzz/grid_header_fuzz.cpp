#include <cstdint>
#include <cstring>

#include "dataset/vis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char header[kGridHeaderSize] = {};
    std::memcpy(header, data, size < kGridHeaderSize ? size : kGridHeaderSize);
    try {
        const TGridHeader parsed = ParseGridHeader(header);
        // Whatever parses must describe files whose sizes fit the 32-bit range.
        if (TimestepFileSize(parsed) > INT32_MAX || TimestepFileSize(parsed) < 0) __builtin_trap();
    } catch (const EQuorvelError&) {
    }
    return 0;
}
