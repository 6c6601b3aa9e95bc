#pragma once
// The timestep files of a grid file: the files beside it whose names begin
// with the grid file's name without extension and end in ".dat". Paths are
// the file system's bytes, which need not be valid UTF-8; how names compare
// as text (case folding, the user's collation) is the caller's platform's
// and is handed in, so that this search stays plain C++.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One timestep file found beside a grid file.
struct TTimestepFile {
    std::string Path;  // the directory part of the grid file's text, then the file's name
    std::int64_t Size = 0;  // bytes
};

// How file names compare as text.
struct TFileNameText {
    // True when name begins with prefix, ignoring case.
    std::function<bool(const std::string& name, const std::string& prefix)> StartsWithIgnoringCase;
    // True when a is listed before b.
    std::function<bool(const std::string& a, const std::string& b)> Before;
};

// Case folded for ASCII letters only, names ordered byte by byte: the rules of
// the C locale.
TFileNameText PlainFileNameText();

// The grid file's text without its extension: the last '.' of the file-name
// part and everything after it go; a name without '.' is kept whole.
std::string RemoveExtension(const std::string& fileText);
// The directory part of a file's text, with its trailing separator; empty
// for a bare name.
std::string DirectoryPart(const std::string& fileText);

// Finds the timestep files of the grid file named by gridFileText: the
// ordinary, visible files (no directories, no dot files, no links to
// directories) in its folder whose names begin with its name without
// extension and end in ".dat", both ignoring case. Names are compared
// literally: '*', '?' and brackets in them are ordinary characters. The
// result is ordered by path with text.Before (stable for equal ones).
std::vector<TTimestepFile> FindTimestepFiles(const std::string& gridFileText,
                                             const TFileNameText& text = PlainFileNameText());
