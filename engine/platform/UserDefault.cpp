#include "platform/UserDefault.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A browser build without threads writes every save at once (and a browser's files live in
// memory until the platform's after-flush step copies them out anyway).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TERN_SAVE_WRITER 0
#else
#define TERN_SAVE_WRITER 1
#include <sys/resource.h>
#include <sys/syscall.h>
#endif

#include <pugixml.hpp>

#include "core/Log.h"
#include "platform/FileLock.h"
#include "platform/FileUtils.h"

// The file holds one <entry key="..." value="..."/> per setting under a <settings> root. Keys and
// values live in attributes, never in element names, so any text (angle brackets, quotes,
// control characters) survives through the XML escapes.

namespace tern {

namespace {

UserDefault* instance = nullptr;
// Set by tests on the game thread; a save carries the value it had when it was handed over.
int injectedWriteError = 0;

std::mutex& beforeWriteMutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<void()>& beforeWrite() {
    static std::function<void()> hook;
    return hook;
}
void runBeforeWrite() {
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(beforeWriteMutex());
        hook = beforeWrite();
    }
    if (hook) hook();
}
// Failures already reported in this process: a disk that stays full must not fill the log.
std::set<std::string>& loggedFailures() {
    static std::set<std::string> failures;
    return failures;
}

std::function<void()>& afterFlush() {
    static std::function<void()> hook;
    return hook;
}

SettingsMerge::Rules& mergeRules() {
    static SettingsMerge::Rules rules;
    return rules;
}

std::function<void()>& storageProblemListener() {
    static std::function<void()> listener;
    return listener;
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

// A temporary file of ours: "<file>.tmp-XXXXXX", or the one fixed name older versions used.
bool isTemporaryOf(const std::string& name, const std::string& fileName) {
    const std::string prefix = fileName + ".tmp";
    return name == prefix ||
           (name.size() == prefix.size() + 7 && name.compare(0, prefix.size() + 1, prefix + "-") == 0);
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary files beside path that no write is using. Only called with the lock held (or
// taken for the purpose), when no copy can be in the middle of a write: what is there was left
// by a run that was killed. Never read, only removed.
void removeStaleTemporaries(const std::string& path) {
    const std::string directory = directoryOf(path), fileName = baseName(path);
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir))
        if (isTemporaryOf(entry->d_name, fileName)) stale.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : stale) {
        std::string full = directory;
        full += '/';
        full += name;
        struct stat info;
        // A directory of that name is not ours to remove.
        if (::lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(full.c_str());
    }
}

bool hasStaleTemporaries(const std::string& path) {
    const std::string directory = directoryOf(path), fileName = baseName(path);
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir))
        if (isTemporaryOf(entry->d_name, fileName)) found = true;
    ::closedir(dir);
    return found;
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

// The entries of a settings file's text; false with the parser's complaint when it is not one.
bool parseSettings(const std::string& contents, SettingsMerge::Values* values, std::string* problem) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(contents.data(), contents.size());
    if (!result) {
        *problem = result.description();
        return false;
    }
    if (!doc.child(ROOT)) {
        *problem = "no <settings> root";
        return false;
    }
    for (pugi::xml_node entry : doc.child(ROOT).children(ENTRY)) {
        pugi::xml_attribute key = entry.attribute("key");
        pugi::xml_attribute value = entry.attribute("value");
        if (key && value) (*values)[key.value()] = value.value();
    }
    return true;
}

void logMovedAside(const std::string& path, const std::string& problem, const std::string& kept) {
    if (kept.empty())
        log("Settings file \"%s\" could not be read (%s); using defaults", path.c_str(), problem.c_str());
    else
        log("Settings file \"%s\" could not be read (%s); using defaults, the old file is kept as \"%s\"", path.c_str(),
            problem.c_str(), kept.c_str());
}

}  // namespace

void UserDefault::failWritesForTesting(int error) { injectedWriteError = error; }

UserDefault* UserDefault::getInstance() {
    if (!instance) instance = new UserDefault();
    return instance;
}

void UserDefault::destroyInstance() {
    // As at a normal exit: every save handed over is written first.
    if (instance) instance->finishSaves();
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
    changed_.clear();
    unreadable_ = false;
    lastWriteFailed_ = false;
    saveProblem_.clear();
    const std::string path = getFilePath();
    // A write killed half way left its temporary file; it is never read, only cleared away,
    // and only when no other copy is writing (which would hold the lock).
    if (hasStaleTemporaries(path)) {
        FileLock lock(path + ".lock", false);
        if (lock.error() == 0) removeStaleTemporaries(path);
    }

    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        // No file yet (or no directory yet): a fresh install.
        if (errno == ENOENT || errno == ENOTDIR) return;
        markUnreadable(path, std::strerror(errno));
        return;
    }

    std::string problem;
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
        if (parseSettings(contents, &values_, &problem)) return;
        values_.clear();
    }
    logMovedAside(path, problem, moveAside(path));
}

void UserDefault::markUnreadable(const std::string& path, const std::string& reason) {
    unreadable_ = true;
    saveProblem_ = "the settings file cannot be read (" + reason + ")";
    log("Settings file \"%s\" cannot be read (%s); playing with defaults and leaving the file as it is", path.c_str(),
        reason.c_str());
}

const std::string& UserDefault::getSaveProblem() {
    if (!loaded_) load();
    return saveProblem_.empty() ? storageProblem_ : saveProblem_;
}

void UserDefault::setStorageProblem(const std::string& problem) {
    const bool arose = storageProblem_.empty() && !problem.empty();
    storageProblem_ = problem;
    if (arose && storageProblemListener()) storageProblemListener()();
}

void UserDefault::setStorageProblemListener(std::function<void()> listener) {
    storageProblemListener() = std::move(listener);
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

void UserDefault::markChanged(const std::string& key) { changed_[key] = ++changeSerial_; }

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    if (!loaded_) load();
    values_[key] = std::to_string(value);
    markChanged(key);
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    if (!loaded_) load();
    values_[key] = value ? "true" : "false";
    markChanged(key);
}

std::vector<std::pair<std::string, std::string>> UserDefault::getAllValues() {
    if (!loaded_) load();
    return {values_.begin(), values_.end()};
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    if (!loaded_) load();
    values_[key] = value;
    markChanged(key);
}

UserDefault::Snapshot UserDefault::snapshot() const {
    Snapshot mine;
    mine.values = values_;
    for (const auto& entry : changed_) mine.changed.insert(entry.first);
    mine.serial = changeSerial_;
    return mine;
}

// One complete write to path, exactly as every save makes it: under the lock beside the file,
// the file is read again and merged with this copy's side, then the whole merged file goes into
// a temporary file of this write's own beside it, fsync, rename over the old one, fsync of the
// directory. After a crash at any moment the file is the old one or the new one, whole, and two
// copies saving at once both land, one after the other. Touches nothing of the instance, so
// that the writer thread can run it while the game goes on.
UserDefault::WriteOutcome UserDefault::writeFile(const std::string& path, const Snapshot& mine, int injectedError,
                                                 const SettingsMerge::Rules& rules) {
    UserDefault::WriteOutcome outcome;
    auto failed = [&outcome](const std::string& problem, const std::string& logLine) {
        outcome.ok = false;
        outcome.problem = problem;
        outcome.logLine = logLine;
        return outcome;
    };
    auto failedOn = [&failed](const std::string& file, int error) {
        const std::string reason = std::strerror(error);
        return failed(reason, "Settings could not be saved to \"" + file + "\": " + reason);
    };
    const std::string directory = directoryOf(path);
    if (!FileUtils::createDirectories(directory)) {
        runBeforeWrite();
        return failed("the folder \"" + directory + "\" cannot be created",
                      "Settings could not be saved: directory \"" + directory + "\" could not be created");
    }

    const std::string lockPath = path + ".lock";
    FileLock lock(lockPath, true);
    // Held from here: a slow write keeps the other copies waiting, not writing over it.
    runBeforeWrite();
    if (lock.error() != 0) return failedOn(lockPath, lock.error());
    removeStaleTemporaries(path);

    SettingsMerge::Values file;
    std::string contents, reason;
    switch (readWholeFile(path, &contents, &reason)) {
        case ReadResult::Missing:
            break;
        case ReadResult::Failed:
            // It may hold progress another copy saved; never write over what cannot be read.
            return failed("the settings file cannot be read (" + reason + ")",
                          "Settings could not be saved: \"" + path + "\" cannot be read (" + reason + ")");
        case ReadResult::Read: {
            std::string problem;
            if (!parseSettings(contents, &file, &problem)) {
                file.clear();
                logMovedAside(path, problem, moveAside(path));
            }
            break;
        }
    }
    outcome.merged = SettingsMerge::merge(file, mine.values, mine.changed, rules);

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(ROOT);
    for (const auto& [key, value] : outcome.merged) {
        // XML attributes cannot hold a NUL; such a key could never be read back as itself.
        if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos) continue;
        pugi::xml_node entry = root.append_child(ENTRY);
        entry.append_attribute("key").set_value(key.c_str());
        entry.append_attribute("value").set_value(value.c_str());
    }
    std::ostringstream text;
    doc.save(text, "  ", pugi::format_default, pugi::encoding_utf8);

    // Same directory as the target, so the rename never crosses file systems; a name of this
    // write's own, so that no other write can truncate or replace it under us.
    std::string temporary = path + ".tmp-XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return failedOn(path, errno);
    bool ok = ::fchmod(fd, 0644) == 0 && injectedError == 0 && writeAll(fd, text.str()) && ::fsync(fd) == 0;
    int writeError = injectedError != 0 ? injectedError : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        // Named by the settings file: the temporary name differs on every try, and a disk that
        // stays full must still make one log line.
        return failedOn(path, writeError);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return failedOn(path, error);
    }
    syncDirectory(directory);
    return outcome;
}

// The save writer: one thread that writes the newest copy of the values handed to it. Only the
// copy crosses threads, under the mutex; the game thread keeps the values, the results' `done`
// call-backs, the save problem and the log.
struct UserDefault::Writer {
    struct Request {
        uint64_t ticket = 0;  // covers every save with this ticket or a lower one
        std::string path;
        Snapshot mine;
        int injectedError = 0;
        SettingsMerge::Rules rules;
    };
    struct Finished {
        uint64_t ticket = 0;
        uint64_t serial = 0;
        WriteOutcome outcome;
    };

    std::mutex mutex;
    std::condition_variable wake;   // the thread: a request, or stop
    std::condition_variable ended;  // waiters: a write ended
    std::optional<Request> pending;
    bool writing = false;
    bool stop = false;
    std::vector<Finished> finished;
    std::thread thread;

    ~Writer() { stopThread(); }

    void start() {
#if TERN_SAVE_WRITER
        if (thread.joinable()) return;
        stop = false;
        thread = std::thread([this] { run(); });
#endif
    }

    // Lets the thread write what it still has, then ends it.
    void stopThread() {
        if (!thread.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }

    // Until nothing is waiting or being written.
    void waitUntilIdle() {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait(lock, [this] { return !pending && !writing; });
    }

    void run() {
#if TERN_SAVE_WRITER
        // Below the frame loop: with one free core the frame comes first, the disk waits anyway.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || pending; });
            if (!pending) return;  // stopping, and everything handed over is written
            Request request = std::move(*pending);
            pending.reset();
            writing = true;
            lock.unlock();
            WriteOutcome outcome = writeFile(request.path, request.mine, request.injectedError, request.rules);
            lock.lock();
            writing = false;
            finished.push_back({request.ticket, request.mine.serial, std::move(outcome)});
            ended.notify_all();
        }
    }
};

// The process may end without anyone asking (a return from main past the loop): what was
// handed over still reaches the disk before the writer thread is gone. Results are not
// delivered here: the scenes that would show them are gone.
void UserDefault::finishWritesAtExit() {
    if (instance && instance->writer_) instance->writer_->stopThread();
}

UserDefault::UserDefault() = default;

UserDefault::~UserDefault() = default;

bool UserDefault::flush() {
    // Writing before the first read would replace the saved values with this run's few.
    if (!loaded_) load();
    // The file may hold progress this run could not read; writing would destroy it.
    if (unreadable_) return false;
    const uint64_t ticket = ++lastTicket_;
    if (writer_) {
        // A copy still waiting is older than these values: this write covers it. One being
        // written ends first, so that it cannot land over this newer file.
        std::unique_lock<std::mutex> lock(writer_->mutex);
        writer_->pending.reset();
        writer_->ended.wait(lock, [this] { return !writer_->writing; });
    }
    const Snapshot mine = snapshot();
    const WriteOutcome outcome = writeFile(getFilePath(), mine, injectedWriteError, mergeRules());
    // Earlier saves' results first, in the order they were written.
    deliver();
    const bool ok = applyOutcome(outcome, mine.serial);
    runDone(ticket, ok);
    return ok;
}

void UserDefault::save(std::function<void(bool saved)> done) {
    if (!loaded_) load();
    const uint64_t ticket = ++lastTicket_;
    if (done) waitingDone_.emplace_back(ticket, std::move(done));
    if (unreadable_) {
        // As flush: nothing is written over a file that may still hold progress.
        runDone(ticket, false);
        return;
    }
#if TERN_SAVE_WRITER
    Writer::Request request{ticket, getFilePath(), snapshot(), injectedWriteError, mergeRules()};
    if (!writer_) writer_ = std::make_unique<Writer>();
    if (!writer_->thread.joinable()) {
        static std::once_flag registered;
        std::call_once(registered, [] { std::atexit(finishWritesAtExit); });
        writer_->start();
    }
    {
        std::lock_guard<std::mutex> lock(writer_->mutex);
        writer_->pending = std::move(request);  // the newest copy wins
    }
    writer_->wake.notify_one();
#else
    const Snapshot mine = snapshot();
    const WriteOutcome outcome = writeFile(getFilePath(), mine, injectedWriteError, mergeRules());
    runDone(ticket, applyOutcome(outcome, mine.serial));
#endif
}

void UserDefault::finishSaves() {
    if (writer_) writer_->waitUntilIdle();
    deliver();
}

bool UserDefault::isSaving() { return deliveredTicket_ < lastTicket_; }

void UserDefault::deliverFinishedSaves() {
    if (instance) instance->deliver();
}

void UserDefault::finishPendingSaves() {
    if (!instance) return;
    instance->finishSaves();
    if (instance->writer_) instance->writer_->stopThread();
}

void UserDefault::deliver() {
    if (!writer_) return;
    std::vector<Writer::Finished> finished;
    {
        std::lock_guard<std::mutex> lock(writer_->mutex);
        finished.swap(writer_->finished);
    }
    for (const Writer::Finished& write : finished) runDone(write.ticket, applyOutcome(write.outcome, write.serial));
}

bool UserDefault::applyOutcome(const WriteOutcome& outcome, uint64_t serial) {
    lastWriteFailed_ = !outcome.ok;
    if (!outcome.ok) return failFlush(outcome.problem, outcome.logLine);
    // This copy now holds what the file holds (another copy's wins included), except the keys
    // set after the write's snapshot was taken: those are newer than the file.
    for (const auto& [key, value] : outcome.merged) {
        auto change = changed_.find(key);
        if (change != changed_.end()) {
            if (change->second > serial) continue;
            changed_.erase(change);
        }
        values_[key] = value;
    }
    saveProblem_.clear();
    if (afterFlush()) afterFlush()();
    return true;
}

void UserDefault::runDone(uint64_t ticket, bool ok) {
    deliveredTicket_ = std::max(deliveredTicket_, ticket);
    // Taken out first: a call-back may save again.
    std::vector<std::function<void(bool)>> due;
    auto firstLater = std::stable_partition(waitingDone_.begin(), waitingDone_.end(),
                                            [ticket](const auto& entry) { return entry.first <= ticket; });
    for (auto it = waitingDone_.begin(); it != firstLater; ++it) due.push_back(std::move(it->second));
    waitingDone_.erase(waitingDone_.begin(), firstLater);
    for (auto& done : due) done(ok);
}

bool UserDefault::finishSavesAtQuit() {
    if (!instance) return true;
    finishPendingSaves();
    if (!instance->lastWriteFailed_ || instance->unreadable_) return !instance->lastWriteFailed_;
    // The disk may have room again since the save failed: the screen that told the player is
    // gone, so this is the last chance, and the terminal hears of it if it fails.
    if (instance->flush()) return true;
    std::fprintf(stderr, "Settings could not be saved (%s): changes since the last save are lost\n",
                 instance->saveProblem_.c_str());
    return false;
}

void UserDefault::setMergeRules(SettingsMerge::Rules rules) { mergeRules() = std::move(rules); }

void UserDefault::setBeforeWriteForTesting(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(beforeWriteMutex());
    beforeWrite() = std::move(hook);
}

void UserDefault::setAfterFlush(std::function<void()> hook) { afterFlush() = std::move(hook); }

}  // namespace tern
