#include "dataset/netcdf_library.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "geometry/error.h"

namespace {

// Fills library from handle (RTLD_DEFAULT: what the process has loaded);
// the name of the first function missing, or an empty string.
std::string FindFunctions(void* handle, TNetCDFLibrary& library) {
#define QUORVEL_NETCDF_FIND(name)                                                          \
    library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, #name));       \
    if (!library.name) return #name;
    QUORVEL_NETCDF_FUNCTIONS(QUORVEL_NETCDF_FIND)
#undef QUORVEL_NETCDF_FIND
    return {};
}

// The library linked into the process, else the system's shared library.
TNetCDFLibrary Load() {
    TNetCDFLibrary library;
    if (FindFunctions(RTLD_DEFAULT, library).empty()) return library;
    void* handle = ::dlopen(QUORVEL_NETCDF_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw EQuorvelError("NetCDF files cannot be read: the netCDF library " QUORVEL_NETCDF_SONAME
                            " could not be loaded (" + std::string(::dlerror()) + ")");
    const std::string missing = FindFunctions(handle, library);
    if (!missing.empty())
        throw EQuorvelError("NetCDF files cannot be read: the netCDF library " QUORVEL_NETCDF_SONAME " has no " +
                            missing);
    return library;
}

}  // namespace

const TNetCDFLibrary& NetCDF() {
    static std::mutex lock;
    static TNetCDFLibrary library;
    static std::atomic<bool> loaded = false;
    if (loaded.load(std::memory_order_acquire)) return library;
    const std::lock_guard<std::mutex> guard(lock);
    if (!loaded.load(std::memory_order_relaxed)) {
        library = Load();
        loaded.store(true, std::memory_order_release);
    }
    return library;
}
