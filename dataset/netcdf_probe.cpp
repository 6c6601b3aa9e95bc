#include "dataset/netcdf_probe.h"

#include <fcntl.h>
#include <netcdf.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

// In the child: no core file and no diagnostics of its own; only the
// library's open and close run before it ends.
[[noreturn]] void OpenInChild(const std::string& fileName) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
    int id = -1;
    if (nc_open(fileName.c_str(), NC_NOWRITE, &id) == NC_NOERR) nc_close(id);
    ::_exit(0);
}

}  // namespace

bool OpenSurvives(const std::string& fileName) {
    const pid_t child = ::fork();
    if (child < 0) return true;
    if (child == 0) OpenInChild(fileName);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return true;
    // A sanitizer reports the fault and exits with a status of its own.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
