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

#include <span>
#include <string>

#include "dataset/filereplace.h"  // CannotWriteMessage

// Writes bytes to fileName (native bytes). Raises EQuorvelError
// "Cannot write file "fileName": <reason>" when any step fails.
void WriteFileAtomically(const std::string& fileName, std::span<const char> bytes);
