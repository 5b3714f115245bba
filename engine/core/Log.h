// The one-line debug log. Tests capture it to assert what the program said.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tern {

/// Writes one formatted line (no levels) to standard error and to every capture.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Reports a failed assertion: one log line "Assert failed: <message>"; play goes on.
void assertReport(const char* message);

/// Records every log line while alive; nests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    /// Whole-line comparisons: a line matches only when it equals the text exactly.
    bool contains(const std::string& line) const;
    size_t countOf(const std::string& line) const;
    void clear() { lines_.clear(); }

private:
    friend void deliverLogLine(const std::string& line);
    std::vector<std::string> lines_;
};

/// Silences standard error output (captures still see the lines).
void setLogToStderr(bool enabled);

}  // namespace tern
