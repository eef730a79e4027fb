#pragma once
// Thrown when the user chooses to abandon an operation that must not go on (for instance the deletion
// of a file the program should never have been asked to delete). The caller reports what() and stops
// the operation; nothing of the user's work is closed or lost.
#include <stdexcept>
#include <string>

class COperationAborted : public std::runtime_error {
public:
    explicit COperationAborted(const std::string& text) : std::runtime_error(text) {}
};
