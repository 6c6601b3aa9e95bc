#pragma once
// Writing a whole file so that it is either complete or not there at all.
//
// A regular file (or a name not yet taken) is written to a temporary file in
// the same folder, which replaces the target only when every byte is written
// and flushed: a failure leaves an earlier file of that name as it was and no
// partial file behind. A symbolic link is followed to the file it names. A
// target that is not a regular file (a device, a named pipe) cannot be
// replaced; it is written in place, every write checked, and never waited
// for.

#include <memory>
#include <span>
#include <string>

#include "dataset/filereplace.h"  // CannotWriteMessage

// Writes bytes to fileName (native bytes). Raises EQuorvelError
// "Cannot write file "fileName": <reason>" when any step fails.
void WriteFileAtomically(const std::string& fileName, std::span<const char> bytes);

// WriteFileAtomically in two steps, for files made on several threads and
// named in order on one: the constructor writes the bytes to a temporary
// file beside fileName's target, flushed to disk (raising as
// WriteFileAtomically does); Commit gives it the name. Destroyed before
// Commit, it leaves nothing behind. A target that is no regular file keeps
// the bytes and is written in place on Commit.
class TStagedFile {
public:
    TStagedFile(std::string fileName, std::span<const char> bytes);
    TStagedFile(TStagedFile&& other) noexcept;
    TStagedFile& operator=(TStagedFile&&) = delete;
    ~TStagedFile();
    void Commit();

private:
    std::string FFileName;
    std::string FTarget;                        // fileName with its links followed
    std::unique_ptr<TReplacement> FReplacement;  // none once committed, or when written in place
    std::string FInPlaceBytes;
};
