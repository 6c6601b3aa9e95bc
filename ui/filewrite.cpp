#include "ui/filewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "geometry/error.h"

namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel's own limit
constexpr mode_t kNewFileMode = 0666;   // narrowed by the umask, as open() would

[[noreturn]] void Fail(const std::string& fileName, int error) {
    throw EQuorvelError(CannotWriteMessage(fileName, std::strerror(error)));
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at (the path itself when it is no
// link); a link to a name not yet taken ends at that name.
std::string FollowLinks(const std::string& fileName) {
    std::string path = fileName;
    for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), PATH_MAX);
        if (length < 0) Fail(fileName, errno);
        const std::string next(target.data(), static_cast<std::size_t>(length));
        path = next.starts_with('/') ? next : FolderOf(path) + "/" + next;
    }
    Fail(fileName, ELOOP);
}

void WriteAll(int descriptor, std::span<const char> bytes, const std::string& fileName) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail(fileName, errno);
        }
        done += static_cast<std::size_t>(written);
    }
}

// A device or a named pipe: opened without waiting for a reader, then
// written with blocking writes.
void WriteInPlace(const std::string& target, std::span<const char> bytes,
                  const std::string& fileName) {
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) Fail(fileName, errno);
    const int flags = ::fcntl(descriptor, F_GETFL);
    try {
        if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
            Fail(fileName, errno);
        WriteAll(descriptor, bytes, fileName);
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    if (::close(descriptor) != 0) Fail(fileName, errno);
}

// The mode the replacement gets: the existing file's, or what a new file
// would get under the umask.
mode_t ReplacementMode(const std::string& target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0) return status.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return kNewFileMode & ~mask;
}

// Writes a temporary file beside target, flushed to disk, and returns its
// name.
std::string WriteTemporary(const std::string& target, std::span<const char> bytes,
                           const std::string& fileName) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = folder + "." + name + ".XXXXXX";
    const mode_t mode = ReplacementMode(target);
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) Fail(fileName, errno);
    try {
        if (::fchmod(descriptor, mode) != 0) Fail(fileName, errno);
        WriteAll(descriptor, bytes, fileName);
        // On disk before it takes the name, so a crash cannot leave the
        // name on an empty file.
        if (::fsync(descriptor) != 0) Fail(fileName, errno);
    } catch (...) {
        ::close(descriptor);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(descriptor) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail(fileName, error);
    }
    return temporary;
}

}  // namespace

std::string CannotWriteMessage(const std::string& fileName, const std::string& reason) {
    std::string lowered = reason;
    if (!lowered.empty())
        lowered.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(lowered.front())));
    return "Cannot write file \"" + fileName + "\": " + lowered;
}

TStagedFile::TStagedFile(std::string fileName, std::span<const char> bytes)
    : FFileName(std::move(fileName)), FTarget(FollowLinks(FFileName)) {
    struct stat status {};
    if (::stat(FTarget.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        if (S_ISDIR(status.st_mode)) Fail(FFileName, EISDIR);
        FInPlaceBytes.assign(bytes.begin(), bytes.end());
        return;
    }
    FTemporary = WriteTemporary(FTarget, bytes, FFileName);
}

TStagedFile::TStagedFile(TStagedFile&& other) noexcept
    : FFileName(std::move(other.FFileName)),
      FTarget(std::move(other.FTarget)),
      FTemporary(std::exchange(other.FTemporary, {})),
      FInPlaceBytes(std::move(other.FInPlaceBytes)) {}

TStagedFile::~TStagedFile() {
    if (!FTemporary.empty()) ::unlink(FTemporary.c_str());
}

void TStagedFile::Commit() {
    if (FTemporary.empty()) {
        WriteInPlace(FTarget, FInPlaceBytes, FFileName);
        return;
    }
    if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0) Fail(FFileName, errno);
    FTemporary.clear();
}

void WriteFileAtomically(const std::string& fileName, std::span<const char> bytes) {
    TStagedFile(fileName, bytes).Commit();
}
