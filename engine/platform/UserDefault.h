// Persistent integer and boolean settings by key, in one file in the writable directory.
// Every flush replaces the file atomically (write a temporary file, fsync, rename). A missing
// file reads as defaults; one whose content does not parse reads as defaults with one log line
// and is kept aside under another name. A file that exists but cannot be opened or read is left
// exactly as it is: the run goes on with defaults and never writes over it, since it may still
// hold the player's progress.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tern {

class UserDefault {
public:
    static UserDefault* getInstance();
    /// Forgets the loaded values so that the next read loads the file again (tests).
    static void destroyInstance();

    int getIntegerForKey(const std::string& key, int defaultValue);
    bool getBoolForKey(const std::string& key, bool defaultValue);
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    /// Every stored key with its value as stored text, in key order (recordings, digests).
    std::vector<std::pair<std::string, std::string>> getAllValues();
    /// Stores text as it is; the typed getters read it as they would a typed value.
    void setStringForKey(const std::string& key, const std::string& value);
    /// Writes every value to disk; false when the file cannot be written. The values stay in
    /// memory and the next flush tries again; each distinct failure is logged once.
    bool flush();

    /// Why saving does not work right now ("" when it does): the file could not be read at load
    /// time, or the last flush failed.
    const std::string& getSaveProblem();
    /// Whether the file was found but could not be read, so that this run never writes to it.
    bool isFileUnreadable();

    /// Makes the next flushes fail with this error number as though the disk had refused the
    /// write (0 lifts it); for tests of full and read-only disks.
    static void failWritesForTesting(int error);

    /// Runs after every successful flush. A platform whose files reach lasting storage only
    /// through one more step (a browser's IndexedDB) takes that step here.
    static void setAfterFlush(std::function<void()> hook);

    /// The settings file's full path.
    std::string getFilePath() const;
    static constexpr const char* FILE_NAME = "settings.xml";

private:
    void load();
    void markUnreadable(const std::string& path, const std::string& reason);
    bool failFlush(const std::string& problem, const std::string& logLine);
    std::map<std::string, std::string> values_;
    bool loaded_ = false;
    bool unreadable_ = false;
    std::string saveProblem_;
};

}  // namespace tern
