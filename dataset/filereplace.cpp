#include "dataset/filereplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "geometry/error.h"

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as open() would
constexpr const char kTemporaryEnd[] = "XXXXXX";
constexpr std::size_t kTemporaryEndLength = sizeof kTemporaryEnd - 1;

[[noreturn]] void Fail(const std::string& fileName, int error) {
    throw EQuorvelError(CannotWriteMessage(fileName, std::strerror(error)));
}

// The name a temporary of ours stands for: ".name.XXXXXX" -> name; empty
// for any other file name.
std::string TemporaryFor(const std::string& fileName) {
    const std::size_t length = fileName.size();
    if (length < kTemporaryEndLength + 3 || fileName.front() != '.' ||
        fileName[length - kTemporaryEndLength - 1] != '.')
        return {};
    for (std::size_t k = length - kTemporaryEndLength; k < length; ++k)
        if (!std::isalnum(static_cast<unsigned char>(fileName[k]))) return {};
    return fileName.substr(1, length - kTemporaryEndLength - 2);
}

}  // namespace

TReplacement::TReplacement(const std::string& target, mode_t mode, const std::string& fileName)
    : FTarget(target), FFileName(fileName) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    FTemporary = folder + "." + name + "." + kTemporaryEnd;
    FDescriptor = ::mkostemp(FTemporary.data(), O_CLOEXEC);
    if (FDescriptor < 0) Fail(fileName, errno);
    if (::fchmod(FDescriptor, mode) != 0) {
        const int error = errno;
        ::close(FDescriptor);
        ::unlink(FTemporary.c_str());
        Fail(fileName, error);
    }
}

TReplacement::~TReplacement() {
    if (FDescriptor >= 0) ::close(FDescriptor);
    if (!FCommitted) ::unlink(FTemporary.c_str());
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

void TReplacement::Write(std::span<const char> bytes) { WriteAll(FDescriptor, bytes, FFileName); }

void TReplacement::Finish() {
    if (::fsync(FDescriptor) != 0) Fail(FFileName, errno);
    const int descriptor = FDescriptor;
    FDescriptor = -1;
    if (::close(descriptor) != 0) Fail(FFileName, errno);
}

void TReplacement::Commit() {
    if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0) Fail(FFileName, errno);
    FCommitted = true;
}

mode_t ReplacementMode(const std::string& target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0) return status.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return kNewFileMode & ~mask;
}

std::string CannotWriteMessage(const std::string& fileName, const std::string& reason) {
    std::string lowered = reason;
    if (!lowered.empty())
        lowered.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(lowered.front())));
    return "Cannot write file \"" + fileName + "\": " + lowered;
}

void RemoveStaleTemporaries(const std::string& folder, const std::function<bool(const std::string&)>& ours) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
        const std::string name = TemporaryFor(entry.path().filename().string());
        std::error_code ignored;
        if (!name.empty() && ours(name) && entry.is_regular_file(ignored)) std::filesystem::remove(entry.path(), ignored);
    }
}
