#include "dataset/timestepfiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr char kTimestepSuffix[] = ".dat";
constexpr std::size_t kTimestepSuffixLength = sizeof kTimestepSuffix - 1;

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(const std::string& a, std::size_t from, const std::string& b) {
    if (a.size() < from + b.size()) return false;
    for (std::size_t index = 0; index < b.size(); ++index)
        if (AsciiLower(a[from + index]) != AsciiLower(b[index])) return false;
    return true;
}

bool IsTimestepName(const std::string& name, const std::string& stemName, const TFileNameText& text) {
    // The suffix is ASCII: its case folds alike under every rule.
    return name.size() >= stemName.size() + kTimestepSuffixLength &&
           text.StartsWithIgnoringCase(name, stemName) &&
           EqualIgnoringAsciiCase(name, name.size() - kTimestepSuffixLength, kTimestepSuffix);
}

}  // namespace

TFileNameText PlainFileNameText() {
    TFileNameText text;
    text.StartsWithIgnoringCase = [](const std::string& name, const std::string& prefix) {
        return EqualIgnoringAsciiCase(name, 0, prefix);
    };
    text.Before = [](const std::string& a, const std::string& b) { return a < b; };
    return text;
}

std::string RemoveExtension(const std::string& fileText) {
    const std::size_t slash = fileText.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fileText.rfind('.');
    return dot != std::string::npos && dot >= nameStart ? fileText.substr(0, dot) : fileText;
}

std::string DirectoryPart(const std::string& fileText) {
    const std::size_t slash = fileText.rfind('/');
    return slash == std::string::npos ? std::string() : fileText.substr(0, slash + 1);
}

std::vector<TTimestepFile> FindTimestepFiles(const std::string& gridFileText, const TFileNameText& text) {
    const std::string directory = DirectoryPart(gridFileText);
    const std::string stemName = RemoveExtension(gridFileText).substr(directory.size());
    // Listed with the file system's own names, so that a name that is not
    // valid UTF-8 is found and opened as it is. No wildcards: '[' and ']' in
    // the grid file's name would read as a character class. Ordinary,
    // visible files only: dot files, folders (and links to them), broken
    // links, sockets, pipes and devices stay out.
    const std::filesystem::path folder(directory.empty() ? std::string(".") : directory);
    std::vector<TTimestepFile> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code statusError;
        if (name.starts_with('.') || !entry.is_regular_file(statusError)) continue;
        if (!IsTimestepName(name, stemName, text)) continue;
        const std::uintmax_t size = entry.file_size(statusError);
        if (statusError) continue;
        found.push_back({directory + name, static_cast<std::int64_t>(size)});
    }
    std::stable_sort(found.begin(), found.end(), [&](const TTimestepFile& a, const TTimestepFile& b) {
        return text.Before(a.Path, b.Path);
    });
    return found;
}
