#pragma once
// Files that take their names only once they are complete. A replacement is
// written under a temporary name beside its target ("." + name + ".XXXXXX")
// and renamed over the target when committed; one that is dropped before
// takes its temporary file with it, so a failure leaves the target as it was.
// A killed process cannot drop its temporaries: the next write into that
// folder removes them (RemoveStaleTemporaries).

#include <sys/types.h>

#include <functional>
#include <span>
#include <string>

class TReplacement {
public:
    // Creates the temporary file beside target with the given mode. Raises
    // EQuorvelError naming fileName, the name the user gave.
    TReplacement(const std::string& target, mode_t mode, const std::string& fileName);
    ~TReplacement();
    TReplacement(const TReplacement&) = delete;
    TReplacement& operator=(const TReplacement&) = delete;

    // Every write is checked; the last one is flushed to disk, so that a
    // crash cannot leave the target's name on an empty file.
    void Write(std::span<const char> bytes);
    void Finish();
    // Gives the finished file the target's name.
    void Commit();

private:
    std::string FTarget;
    std::string FFileName;
    std::string FTemporary;
    int FDescriptor = -1;
    bool FCommitted = false;
};

// Writes every byte to an open descriptor, retrying interrupted writes.
// Raises CannotWriteMessage(fileName, ...) when a write fails.
void WriteAll(int descriptor, std::span<const char> bytes, const std::string& fileName);

// The mode a replacement of target gets: the existing file's, or what a new
// file would get under the umask.
mode_t ReplacementMode(const std::string& target);

// The message for a file that cannot be written, the reason in lower case
// ("no space left on device").
std::string CannotWriteMessage(const std::string& fileName, const std::string& reason);

// Removes the temporaries a killed writer left in folder: files named
// "." + name + ".XXXXXX" (six letters or digits) for which ours(name) holds.
void RemoveStaleTemporaries(const std::string& folder, const std::function<bool(const std::string&)>& ours);
