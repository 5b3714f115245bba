// A log line for a problem that repeats at every use (a missing picture, sound or font): the
// first occurrence of each distinct line is logged, the repeats are not.
#pragma once

namespace tern {

/// Like log(), but a line already logged this way in this process is not logged again.
void logOnce(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Forgets which lines were logged, so that the next occurrence of each is logged again (tests
/// start every case as a fresh launch).
void forgetLoggedOnce();

}  // namespace tern
