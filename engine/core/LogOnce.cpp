/*
 * Formats each message in full, looks it up in a process-wide set of lines already logged, and
 * passes it to log() only when the set did not hold it. The mutex guards the set alone and is
 * released before log() runs.
 */
#include "core/LogOnce.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_set>

#include "core/Log.h"

namespace tern {

namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}

std::unordered_set<std::string>& logged() {
    static std::unordered_set<std::string> lines;
    return lines;
}

}  // namespace

void logOnce(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring vsnprintf uses up args, so the writing pass needs its own copy.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line;
    if (needed < 0) {
        line = format;
    } else {
        // One byte more for the terminating null: "abc" needs 4, and the second resize trims back
        // to 3.
        line.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(line.data(), line.size(), format, copy);
        line.resize(static_cast<size_t>(needed));
    }
    va_end(copy);
    {
        std::lock_guard<std::mutex> guard(lock());
        // Bounded by the names a program can ask for; a long run asks for the same few again.
        if (!logged().insert(line).second) return;
    }
    log("%s", line.c_str());
}

void forgetLoggedOnce() {
    std::lock_guard<std::mutex> guard(lock());
    logged().clear();
}

}  // namespace tern
