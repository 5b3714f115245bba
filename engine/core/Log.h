// The one-line debug log. Tests capture it to assert what the program said.
#pragma once
#include <cstdio>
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

/// Also appends every line, after the time of day, to a file (created with its directory's
/// parents); "" stops. A file already over maxBytes is first moved to "<path>.1" (the one
/// older file kept), and so is the file whenever the next line would take it past maxBytes,
/// so that the log stays small however long the program runs. False (errno set) when the file
/// cannot be opened, or when the path is a symbolic link or not a plain file.
constexpr long LOG_FILE_LIMIT = 256 * 1024;
bool setLogFile(const std::string& path, long maxBytes = LOG_FILE_LIMIT);
/// The log file in use, "" for none.
const std::string& getLogFile();

/// While alive, what a library prints to a standard stream (1: output, 2: errors) is caught;
/// each line becomes a log line when it ends, so that a banner or a probe's complaints reach
/// the log, not the player's terminal.
class OutputToLog {
public:
    explicit OutputToLog(int fd);
    ~OutputToLog();
    OutputToLog(const OutputToLog&) = delete;
    OutputToLog& operator=(const OutputToLog&) = delete;

private:
    int fd_;
    int saved_ = -1;
    std::FILE* sink_ = nullptr;
};

}  // namespace tern
