#include "core/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tern {

namespace {
bool toStderr = true;
std::FILE* logFile = nullptr;
long logFileLimit = -1;  // bytes; -1: no limit
long logFileBytes = 0;   // in the file now
std::string& logFilePath() {
    static std::string path;
    return path;
}

// Appends, creating the file; a symbolic link (or anything not a plain file) is refused, so the
// log cannot be pointed at another file to write into.
std::FILE* openForAppending(const std::string& path, long* size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "a");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    *size = static_cast<long>(info.st_size);
    return file;
}

// The file moves to "<path>.1" (replacing the older one) and a new file begins; the old name
// itself is renamed, never followed.
void rotateLog(const std::string& path) {
    std::error_code ec;
    std::filesystem::rename(path, path + ".1", ec);
    if (ec) std::filesystem::remove(path, ec);
}

void writeToLogFile(const std::string& stamped) {
    const long length = static_cast<long>(stamped.size());
    if (logFileLimit >= 0 && logFileBytes > 0 && logFileBytes + length > logFileLimit) {
        // Passing the limit: rotated now, not at the next start, so one long run stays within
        // twice the limit on disk.
        std::fclose(logFile);
        logFile = nullptr;
        rotateLog(logFilePath());
        logFile = openForAppending(logFilePath(), &logFileBytes);
        if (!logFile) {
            const int problem = errno;
            const std::string path = logFilePath();
            logFilePath().clear();
            toStderr = true;
            std::fprintf(stderr, "Log file \"%s\" could not be opened again (%s); the log goes to the terminal\n",
                         path.c_str(), std::strerror(problem));
            return;
        }
    }
    std::fputs(stamped.c_str(), logFile);
    std::fflush(logFile);
    logFileBytes += length;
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
        writeToLogFile(std::string(stamp) + line + "\n");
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
    // The file's own size, not that of what a link points at: a link is refused below as it is.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && maxBytes >= 0 && info.st_size > maxBytes)
        rotateLog(path);
    logFile = openForAppending(path, &logFileBytes);
    if (!logFile) return false;
    logFileLimit = maxBytes;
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
