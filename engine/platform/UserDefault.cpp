#include "platform/UserDefault.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include "core/Log.h"
#include "platform/FileUtils.h"

// The file holds one <entry key="..." value="..."/> per setting under a <settings> root. Keys and
// values live in attributes, never in element names, so any text (angle brackets, quotes,
// control characters) survives through the XML escapes.

namespace tern {

namespace {

UserDefault* instance = nullptr;
int injectedWriteError = 0;
// Failures already reported in this process: a disk that stays full must not fill the log.
std::set<std::string>& loggedFailures() {
    static std::set<std::string> failures;
    return failures;
}

std::function<void()>& afterFlush() {
    static std::function<void()> hook;
    return hook;
}

constexpr const char* ROOT = "settings";
constexpr const char* ENTRY = "entry";

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A rename is only durable once the directory entry itself has reached the disk.
void syncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Moves a file we could not read out of the way, so that the next flush does not destroy what
// might still be recovered by hand.
std::string moveAside(const std::string& path) {
    std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string target = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(target, ec) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    if (std::rename(path.c_str(), target.c_str()) != 0) return "";
    return target;
}

enum class ReadResult { Read, Missing, Failed };

// The whole file, or why it could not be had; errno-level detail goes into *reason.
ReadResult readWholeFile(const std::string& path, std::string* contents, std::string* reason) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        *reason = std::strerror(errno);
        return ReadResult::Failed;
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            *reason = std::strerror(errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        contents->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Read;
}

}  // namespace

void UserDefault::failWritesForTesting(int error) { injectedWriteError = error; }

UserDefault* UserDefault::getInstance() {
    if (!instance) instance = new UserDefault();
    return instance;
}

void UserDefault::destroyInstance() {
    delete instance;
    instance = nullptr;
}

std::string UserDefault::getFilePath() const {
    const std::string& dir = FileUtils::getInstance()->getWritablePath();
    if (dir.empty()) return FILE_NAME;
    if (dir.back() == '/') return dir + FILE_NAME;
    return dir + "/" + FILE_NAME;
}

void UserDefault::load() {
    loaded_ = true;
    values_.clear();
    unreadable_ = false;
    saveProblem_.clear();
    const std::string path = getFilePath();

    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        // No file yet (or no directory yet): a fresh install.
        if (errno == ENOENT || errno == ENOTDIR) return;
        markUnreadable(path, std::strerror(errno));
        return;
    }

    std::string problem;
    pugi::xml_document doc;
    if (!S_ISREG(info.st_mode)) {
        // A directory or device where the file belongs never holds progress; keeping it there
        // would stop every save.
        problem = "not a regular file";
    } else {
        std::string contents, reason;
        switch (readWholeFile(path, &contents, &reason)) {
            case ReadResult::Missing:
                return;
            case ReadResult::Failed:
                markUnreadable(path, reason);
                return;
            case ReadResult::Read:
                break;
        }
        pugi::xml_parse_result result = doc.load_buffer(contents.data(), contents.size());
        if (!result)
            problem = result.description();
        else if (!doc.child(ROOT))
            problem = "no <settings> root";
    }
    if (!problem.empty()) {
        std::string kept = moveAside(path);
        if (kept.empty())
            log("Settings file \"%s\" could not be read (%s); using defaults", path.c_str(), problem.c_str());
        else
            log("Settings file \"%s\" could not be read (%s); using defaults, the old file is kept as \"%s\"",
                path.c_str(), problem.c_str(), kept.c_str());
        return;
    }
    for (pugi::xml_node entry : doc.child(ROOT).children(ENTRY)) {
        pugi::xml_attribute key = entry.attribute("key");
        pugi::xml_attribute value = entry.attribute("value");
        if (key && value) values_[key.value()] = value.value();
    }
}

void UserDefault::markUnreadable(const std::string& path, const std::string& reason) {
    unreadable_ = true;
    saveProblem_ = "the settings file cannot be read (" + reason + ")";
    log("Settings file \"%s\" cannot be read (%s); playing with defaults and leaving the file as it is", path.c_str(),
        reason.c_str());
}

const std::string& UserDefault::getSaveProblem() {
    if (!loaded_) load();
    return saveProblem_;
}

bool UserDefault::isFileUnreadable() {
    if (!loaded_) load();
    return unreadable_;
}

bool UserDefault::failFlush(const std::string& problem, const std::string& logLine) {
    saveProblem_ = problem;
    if (loggedFailures().insert(logLine).second) log("%s", logLine.c_str());
    return false;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    if (!loaded_) load();
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string& text = it->second;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return defaultValue;
    // A whole number too large for an int is still a number: it reads as the nearest one, so
    // that a caller bounding it sees "very large", not "absent".
    if (error == std::errc::result_out_of_range) return text[0] == '-' ? INT_MIN : INT_MAX;
    if (error != std::errc()) return defaultValue;
    return value;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    if (!loaded_) load();
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (it->second == "true" || it->second == "1") return true;
    if (it->second == "false" || it->second == "0") return false;
    return defaultValue;
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    if (!loaded_) load();
    values_[key] = std::to_string(value);
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    if (!loaded_) load();
    values_[key] = value ? "true" : "false";
}

std::vector<std::pair<std::string, std::string>> UserDefault::getAllValues() {
    if (!loaded_) load();
    return {values_.begin(), values_.end()};
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    if (!loaded_) load();
    values_[key] = value;
}

bool UserDefault::flush() {
    // Writing before the first read would replace the saved values with this run's few.
    if (!loaded_) load();
    // The file may hold progress this run could not read; writing would destroy it.
    if (unreadable_) return false;
    const std::string path = getFilePath();
    const std::string directory = directoryOf(path);
    if (!FileUtils::createDirectories(directory))
        return failFlush("the folder \"" + directory + "\" cannot be created",
                         "Settings could not be saved: directory \"" + directory + "\" could not be created");

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(ROOT);
    for (const auto& [key, value] : values_) {
        // XML attributes cannot hold a NUL; such a key could never be read back as itself.
        if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos) continue;
        pugi::xml_node entry = root.append_child(ENTRY);
        entry.append_attribute("key").set_value(key.c_str());
        entry.append_attribute("value").set_value(value.c_str());
    }
    std::ostringstream text;
    doc.save(text, "  ", pugi::format_default, pugi::encoding_utf8);

    auto failed = [&](const std::string& file, int error) {
        const std::string reason = std::strerror(error);
        return failFlush(reason, "Settings could not be saved to \"" + file + "\": " + reason);
    };
    // Same directory as the target, so the rename never crosses file systems.
    const std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed(temporary, errno);
    bool ok = injectedWriteError == 0 && writeAll(fd, text.str()) && ::fsync(fd) == 0;
    int writeError = injectedWriteError != 0 ? injectedWriteError : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return failed(temporary, writeError);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return failed(path, error);
    }
    syncDirectory(directory);
    saveProblem_.clear();
    if (afterFlush()) afterFlush()();
    return true;
}

void UserDefault::setAfterFlush(std::function<void()> hook) { afterFlush() = std::move(hook); }

}  // namespace tern
