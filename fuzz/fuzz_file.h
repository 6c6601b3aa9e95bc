#pragma once
// Writes fuzz input to a scratch file so that the path loaders are exercised
// exactly as they read real files. The file goes with the object, so that a
// long run leaves nothing behind in the temporary folder.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

class TFuzzFile {
public:
    TFuzzFile(const uint8_t* data, size_t size, const char* suffix)
        : FPath((std::filesystem::temp_directory_path() /
                 ("quorvel-fuzz-" + std::to_string(::getpid()) + suffix))
                    .string()) {
        if (std::FILE* file = std::fopen(FPath.c_str(), "wb")) {
            if (size > 0) std::fwrite(data, 1, size, file);
            std::fclose(file);
        }
    }
    ~TFuzzFile() {
        std::error_code ignored;
        std::filesystem::remove(FPath, ignored);
    }
    TFuzzFile(const TFuzzFile&) = delete;
    TFuzzFile& operator=(const TFuzzFile&) = delete;

    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};
