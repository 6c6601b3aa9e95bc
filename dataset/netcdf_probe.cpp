#include "dataset/netcdf_probe.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>

#include "dataset/datasource.h"
#include "dataset/netcdf_library.h"

namespace {

// A small file's probe ends within a millisecond: the waits between looks
// start short and grow to kLongestPoll.
constexpr std::chrono::microseconds kFirstPoll(50);
constexpr std::chrono::microseconds kLongestPoll(5000);

// What the catalogue asks of every variable first: its description, which
// makes the library read the variable's metadata and dimension scales.
void ReadDescriptions(int id) {
    int variables = 0;
    if (NetCDF().nc_inq_nvars(id, &variables) != NC_NOERR) return;
    for (int var = 0; var < variables; ++var) {
        std::array<char, NC_MAX_NAME + 1> name{};
        NetCDF().nc_inq_var(id, var, name.data(), nullptr, nullptr, nullptr, nullptr);
    }
}

// In the child: the default end for a fault (no handler's report, no core
// file) and no diagnostics; only the library runs before it ends.
[[noreturn]] void ProbeInChild(const std::string& fileName) {
    for (int fault : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) std::signal(fault, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
    int id = -1;
    if (NetCDF().nc_open(fileName.c_str(), NC_NOWRITE, &id) == NC_NOERR) {
        ReadDescriptions(id);
        NetCDF().nc_close(id);
    }
    ::_exit(0);
}

void EndChild(pid_t child) {
    ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The file probed last, as it was then, and how its probe ended: inspecting
// a file and then opening it probes it once.
struct TProbedFile {
    std::string Name;
    struct stat Status {};
    TOpenProbe Result = TOpenProbe::Survives;
};

bool Unchanged(const TProbedFile& probed, const std::string& fileName, const struct stat& status) {
    return probed.Name == fileName && probed.Status.st_dev == status.st_dev && probed.Status.st_ino == status.st_ino &&
           probed.Status.st_size == status.st_size && probed.Status.st_mtim.tv_sec == status.st_mtim.tv_sec &&
           probed.Status.st_mtim.tv_nsec == status.st_mtim.tv_nsec;
}

std::mutex gProbedLock;
TProbedFile gProbed;

TOpenProbe ProbeInChildProcess(const std::string& fileName);

}  // namespace

TOpenProbe ProbeOpen(const std::string& fileName) {
    struct stat status {};
    const bool known = ::stat(fileName.c_str(), &status) == 0;
    {
        const std::lock_guard<std::mutex> lock(gProbedLock);
        if (known && Unchanged(gProbed, fileName, status)) return gProbed.Result;
    }
    const TOpenProbe result = ProbeInChildProcess(fileName);
    if (known) {
        const std::lock_guard<std::mutex> lock(gProbedLock);
        gProbed = {fileName, status, result};
    }
    return result;
}

namespace {

TOpenProbe ProbeInChildProcess(const std::string& fileName) {
    const pid_t child = ::fork();
    if (child < 0) return TOpenProbe::Survives;
    if (child == 0) ProbeInChild(fileName);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kProbeSeconds);
    for (auto poll = kFirstPoll;; poll = std::min(poll * 2, kLongestPoll)) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)  // a sanitizer reports a fault and exits with a status of its own
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TOpenProbe::Survives : TOpenProbe::Dies;
        if (ended < 0 && errno != EINTR) return TOpenProbe::Survives;
        try {
            CheckLoadStop(fileName);
        } catch (...) {
            EndChild(child);
            throw;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            EndChild(child);
            return TOpenProbe::Hangs;
        }
        std::this_thread::sleep_for(poll);
    }
}

}  // namespace
