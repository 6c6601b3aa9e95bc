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

#include "dataset/filereplace.h"
#include "geometry/error.h"

namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel's own limit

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

}  // namespace

TStagedFile::TStagedFile(std::string fileName, std::span<const char> bytes)
    : FFileName(std::move(fileName)), FTarget(FollowLinks(FFileName)) {
    struct stat status {};
    if (::stat(FTarget.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        if (S_ISDIR(status.st_mode)) Fail(FFileName, EISDIR);
        FInPlaceBytes.assign(bytes.begin(), bytes.end());
        return;
    }
    FReplacement = std::make_unique<TReplacement>(FTarget, ReplacementMode(FTarget), FFileName);
    FReplacement->Write(bytes);
    FReplacement->Finish();
}

TStagedFile::TStagedFile(TStagedFile&& other) noexcept = default;

// The replacement, when still held, takes its temporary file with it.
TStagedFile::~TStagedFile() = default;

void TStagedFile::Commit() {
    if (!FReplacement) {
        WriteInPlace(FTarget, FInPlaceBytes, FFileName);
        return;
    }
    FReplacement->Commit();
    FReplacement.reset();
}

void WriteFileAtomically(const std::string& fileName, std::span<const char> bytes) {
    TStagedFile(fileName, bytes).Commit();
}
