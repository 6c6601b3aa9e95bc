#pragma once
// Writes fuzz input to a scratch file so that the path loaders are exercised
// exactly as they read real files.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string WriteFuzzFile(const uint8_t* data, size_t size, const char* suffix) {
    const std::string path = "/tmp/quorvel-fuzz-" + std::to_string(::getpid()) + suffix;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}
