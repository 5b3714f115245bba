#include "core/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace tern {

namespace {
bool toStderr = true;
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
    for (LogCapture* capture : captures()) capture->lines_.push_back(line);
}

void log(const char* format, ...) {
    char stackBuffer[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(stackBuffer, sizeof(stackBuffer), format, args);
    va_end(args);
    std::string line;
    if (needed < 0) {
        line = format;
    } else if (static_cast<size_t>(needed) < sizeof(stackBuffer)) {
        line.assign(stackBuffer, static_cast<size_t>(needed));
    } else {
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

LogCapture::~LogCapture() {
    auto& list = captures();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool LogCapture::contains(const std::string& line) const { return countOf(line) > 0; }

size_t LogCapture::countOf(const std::string& line) const {
    return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), line));
}

void setLogToStderr(bool enabled) { toStderr = enabled; }

}  // namespace tern
