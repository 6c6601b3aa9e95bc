#pragma once
// The one error type of Quorvel. Every failure a user must see (a file that
// cannot be read, a malformed header, a floating-point fault in a transform)
// is raised as EQuorvelError with an English message that names the offending
// input; the user interface catches it at the event boundary and shows it.

#include <stdexcept>
#include <string>

class EQuorvelError : public std::runtime_error {
public:
    explicit EQuorvelError(const std::string& message) : std::runtime_error(message) {}
};
