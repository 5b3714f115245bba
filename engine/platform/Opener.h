// Hands an address (a web page, a file) to the desktop's opener program, such as xdg-open, as
// one argument of a program started without a shell, so that nothing in the address is ever
// read as a command. The opener runs on its own; the game does not wait for it.
#pragma once
#include <string>

namespace tern {

class Opener {
public:
    /// Starts `program` (looked up on PATH when it has no slash) with `address` as its only
    /// argument, its input and output on /dev/null. False, with one log line, when it cannot be
    /// started (not installed, not executable).
    static bool open(const std::string& program, const std::string& address);

    Opener() = delete;
};

}  // namespace tern
