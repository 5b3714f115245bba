/*
 * Formats messages into single lines and passes each to stderr, an optional file and the live
 * LogCapture objects. log and assertReport both end in deliverLogLine, which reads the shared
 * destinations that setLogToStderr, setLogFile and the captures change. OutputToLog diverts a file
 * descriptor into a temporary file and, when destroyed, sends what was written there through log.
 */
#include "core/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace tern {

namespace {
bool toStderr = true;
std::FILE* logFile = nullptr;
// Built on first use, like the capture list below, so both work even during the construction of
// other static objects.
std::string& logFilePath() {
    static std::string path;
    return path;
}
std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> list;
    return list;
}
}  // namespace

void deliverLogLine(const std::string& line);

void deliverLogLine(const std::string& line) {
    if (toStderr) {
        std::fputs(line.c_str(), stderr);
        std::fputc('\n', stderr);
    }
    if (logFile) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
        std::fputs(stamp, logFile);
        std::fputs(line.c_str(), logFile);
        std::fputc('\n', logFile);
        // Flushed after each line, so the file keeps the last lines if the process dies.
        std::fflush(logFile);
    }
    for (LogCapture* capture : captures()) capture->lines_.push_back(line);
}

void log(const char* format, ...) {
    char stackBuffer[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args; the second pass for long text needs its own copy.
    va_copy(copy, args);
    int needed = std::vsnprintf(stackBuffer, sizeof(stackBuffer), format, args);
    va_end(args);
    std::string line;
    if (needed < 0) {
        line = format;
    } else if (static_cast<size_t>(needed) < sizeof(stackBuffer)) {
        line.assign(stackBuffer, static_cast<size_t>(needed));
    } else {
        // One extra byte holds the terminator vsnprintf writes, then is cut off. A text of 512
        // characters already comes here, as the stack buffer holds 511 and the terminator.
        line.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(line.data(), line.size(), format, copy);
        line.resize(static_cast<size_t>(needed));
    }
    va_end(copy);
    // One call is one line: callers used to printf sometimes end the text with a newline.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    deliverLogLine(line);
}

void assertReport(const char* message) { log("Assert failed: %s", message ? message : ""); }

LogCapture::LogCapture() { captures().push_back(this); }

// The list holds raw pointers, so a capture must take itself out before it is gone.
LogCapture::~LogCapture() {
    auto& list = captures();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool LogCapture::contains(const std::string& line) const { return countOf(line) > 0; }

size_t LogCapture::countOf(const std::string& line) const {
    return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), line));
}

void setLogToStderr(bool enabled) { toStderr = enabled; }

// Closes the current file first; an empty path stops there. A file larger than maxBytes is renamed
// with ".1" added, or deleted if that fails, while a negative maxBytes turns the size check off.
bool setLogFile(const std::string& path, long maxBytes) {
    if (logFile) {
        std::fclose(logFile);
        logFile = nullptr;
    }
    logFilePath().clear();
    if (path.empty()) return true;
    std::error_code ec;
    const std::filesystem::path file(path);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && maxBytes >= 0 && size > static_cast<uintmax_t>(maxBytes)) {
        std::filesystem::rename(file, path + ".1", ec);
        if (ec) std::filesystem::remove(file, ec);
    }
    logFile = std::fopen(path.c_str(), "a");
    if (!logFile) return false;
    logFilePath() = path;
    return true;
}

const std::string& getLogFile() { return logFilePath(); }

OutputToLog::OutputToLog(int fd) : fd_(fd) {
    // Text still buffered belongs to the old destination, so it is flushed before the descriptor
    // is redirected.
    std::fflush(fd == 1 ? stdout : stderr);
    sink_ = std::tmpfile();
    if (!sink_) return;
    saved_ = dup(fd);
    if (saved_ < 0 || dup2(fileno(sink_), fd) < 0) {
        if (saved_ >= 0) close(saved_);
        saved_ = -1;
        std::fclose(sink_);
        sink_ = nullptr;
    }
}

// The descriptor is restored before the lines are logged, otherwise output log sends to stderr
// could land in the file being read.
OutputToLog::~OutputToLog() {
    if (!sink_) return;
    std::fflush(fd_ == 1 ? stdout : stderr);
    dup2(saved_, fd_);
    close(saved_);
    // Writing left the shared file position at the end, so reading has to start over.
    std::rewind(sink_);
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, sink_)) log("%s", buffer);
    std::fclose(sink_);
}

}  // namespace tern
