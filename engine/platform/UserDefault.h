// Persistent integer and boolean settings by key, in one file in the writable directory, shared
// by every copy of the program that runs on it. A write takes a lock beside the file, reads the
// file again, merges it with this copy's values (SettingsMerge, by the rules the program sets),
// and replaces it atomically (a temporary file of its own, fsync, rename); this copy then holds
// the merged values, so it sees what another copy saved. save() hands the values to a writer
// thread so that a frame never waits for the disk; flush() writes at once. Writes never overlap
// and land in the order they were asked for. A missing file reads as defaults; one whose content
// does not parse reads as defaults with one log line and is kept aside under another name. A
// file that exists but cannot be opened or read is left exactly as it is: the run goes on with
// defaults and never writes over it, since it may still hold the player's progress.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/SettingsMerge.h"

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
    /// Writes every value to disk now, on this thread, after any save still being written;
    /// false when the file cannot be written. The values stay in memory and the next save tries
    /// again; each distinct failure is logged once.
    bool flush();

    /// Hands a copy of every value to the save writer, which writes it as flush() does while
    /// the game goes on. A copy that is still waiting is replaced by the newer one (which holds
    /// everything it held). `done` runs on this thread once the write that covers this save has
    /// ended, with its result: in a later frame (deliverFinishedSaves), or before save returns
    /// where there are no threads (the browser), where the write happens at once.
    void save(std::function<void(bool saved)> done = {});
    /// Blocks until every save handed over has been written, then runs their `done`
    /// (quitting, going to the background, tests).
    void finishSaves();
    /// Whether a save has been handed over and its result not yet delivered.
    bool isSaving();

    /// The instance's finished saves: results applied and `done` run, on the calling thread
    /// (the director does this at the start of every frame). Does nothing without an instance.
    static void deliverFinishedSaves();
    /// finishSaves() on the instance, if there is one, and stops its writer thread (quitting,
    /// going to the background); a later save starts it again.
    static void finishPendingSaves();
    /// finishPendingSaves(), then, when the last save failed, one more try; if that fails too
    /// it is said on standard error, since nothing is left on screen to show it (quitting).
    /// False when something asked to be saved is not on disk.
    static bool finishSavesAtQuit();
    /// How the keys are merged with the file when saving (the program's own keys); set once
    /// at start-up. Until then every key is a preference.
    static void setMergeRules(SettingsMerge::Rules rules);

    /// Why saving does not work right now ("" when it does): the file could not be read at load
    /// time, the last flush failed, or the platform's lasting storage refuses what was written.
    const std::string& getSaveProblem();
    /// Set by a platform whose files reach lasting storage only through one more step (a
    /// browser's IndexedDB): why that step keeps failing, "" once it works again. It stands
    /// until the platform lifts it, whatever the flushes to the file do meanwhile.
    void setStorageProblem(const std::string& problem);
    /// Runs on the game thread whenever a storage problem is set where there was none (the
    /// game tells the player).
    static void setStorageProblemListener(std::function<void()> listener);
    /// Whether the file was found but could not be read, so that this run never writes to it.
    bool isFileUnreadable();

    /// Makes the next flushes fail with this error number as though the disk had refused the
    /// write (0 lifts it); for tests of full and read-only disks. A save keeps the setting in
    /// force when it was handed over.
    static void failWritesForTesting(int error);
    /// Runs on the thread that writes, just before each write starts (a test holds it there to
    /// see the game go on while the disk is slow); empty for none.
    static void setBeforeWriteForTesting(std::function<void()> hook);

    /// Runs on the game thread after every successful write (a flush, or a save as its result
    /// is delivered). A platform whose files reach lasting storage only through one more step
    /// (a browser's IndexedDB) takes that step here.
    static void setAfterFlush(std::function<void()> hook);

    /// The settings file's full path.
    std::string getFilePath() const;
    static constexpr const char* FILE_NAME = "settings.xml";

private:
    UserDefault();
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    // What one write ended in; `logLine` is empty on success.
    struct WriteOutcome {
        bool ok = true;
        std::string problem;
        std::string logLine;
        SettingsMerge::Values merged;  // what the file holds now, on success
    };
    // One save's copy of this copy's side: the values, the keys set since the file was last
    // read, and the change serial they go up to.
    struct Snapshot {
        SettingsMerge::Values values;
        std::set<std::string> changed;
        uint64_t serial = 0;
    };
    struct Writer;
    static WriteOutcome writeFile(const std::string& path, const Snapshot& mine, int injectedError,
                                  const SettingsMerge::Rules& rules);
    Snapshot snapshot() const;
    void markChanged(const std::string& key);
    static void finishWritesAtExit();
    void load();
    void markUnreadable(const std::string& path, const std::string& reason);
    bool failFlush(const std::string& problem, const std::string& logLine);
    // Applies a finished write's outcome: the save problem, the log line, the platform's step.
    bool applyOutcome(const WriteOutcome& outcome, uint64_t serial);
    void deliver();
    // Runs, in order, the `done` of every save up to ticket.
    void runDone(uint64_t ticket, bool ok);
    std::map<std::string, std::string> values_;
    // Keys set since the file was last read, with the serial of their last change: a write
    // covers the changes up to its snapshot's serial, later ones stay this copy's own.
    std::map<std::string, uint64_t> changed_;
    uint64_t changeSerial_ = 0;
    bool lastWriteFailed_ = false;
    std::unique_ptr<Writer> writer_;
    uint64_t lastTicket_ = 0;       // the last save or flush asked for
    uint64_t deliveredTicket_ = 0;  // the last one whose result has been delivered
    std::vector<std::pair<uint64_t, std::function<void(bool)>>> waitingDone_;
    bool loaded_ = false;
    bool unreadable_ = false;
    std::string saveProblem_;
    std::string storageProblem_;
};

}  // namespace tern
