#include "dataset/netcdf_probe.h"

#include <fcntl.h>
#include <netcdf.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "dataset/datasource.h"

namespace {

constexpr std::chrono::milliseconds kProbePoll(5);

// What the catalogue asks of every variable and attribute.
void ReadDescriptions(int id) {
    int variables = 0;
    if (nc_inq_nvars(id, &variables) != NC_NOERR) return;
    for (int var = NC_GLOBAL; var < variables; ++var) {
        std::array<char, NC_MAX_NAME + 1> name{};
        int attributes = 0;
        if (var != NC_GLOBAL && nc_inq_var(id, var, name.data(), nullptr, nullptr, nullptr, &attributes) != NC_NOERR)
            continue;
        if (var == NC_GLOBAL && nc_inq_natts(id, &attributes) != NC_NOERR) continue;
        for (int attribute = 0; attribute < attributes; ++attribute) {
            nc_type type = NC_NAT;
            std::size_t length = 0;
            if (nc_inq_attname(id, var, attribute, name.data()) == NC_NOERR)
                nc_inq_att(id, var, name.data(), &type, &length);
        }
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
    if (nc_open(fileName.c_str(), NC_NOWRITE, &id) == NC_NOERR) {
        ReadDescriptions(id);
        nc_close(id);
    }
    ::_exit(0);
}

void EndChild(pid_t child) {
    ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

TOpenProbe ProbeOpen(const std::string& fileName) {
    const pid_t child = ::fork();
    if (child < 0) return TOpenProbe::Survives;
    if (child == 0) ProbeInChild(fileName);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kProbeSeconds);
    for (;;) {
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
        std::this_thread::sleep_for(kProbePoll);
    }
}
