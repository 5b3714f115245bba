// The settings store: defaults, values surviving a restart, keys of any text, corrupt files kept
// aside, and a process killed in the middle of writing.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/fsuid.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "FreshDataDirectory.h"
#include "app/GameManager.h"
#include "tern.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

// The files in dir but the lock file every save takes, which stays once made.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename() != "settings.xml.lock") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Simulates the next launch: the values are read from disk again.
tern::UserDefault* relaunch() {
    tern::UserDefault::destroyInstance();
    return tern::UserDefault::getInstance();
}

}  // namespace

TEST(UserDefault, MissingFileReadsDefaultsQuietlyAndWritesNothing) {
    FreshDataDirectory data;
    tern::LogCapture log;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    EXPECT_EQ(settings->getIntegerForKey("bestlevel", 1), 1);
    EXPECT_EQ(settings->getIntegerForKey("starforlevel3", 0), 0);
    EXPECT_TRUE(settings->getBoolForKey("runatfirsttime", true));
    EXPECT_FALSE(settings->getBoolForKey("other", false));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(filesIn(data.path()).empty());
    EXPECT_EQ(settings->getFilePath(), data.settingsFile());
}

TEST(UserDefault, FlushedValuesSurviveARestartAndLeaveNoTemporaryFile) {
    FreshDataDirectory data;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey("bestlevel", 17);
    settings->setIntegerForKey("negative", -2147483647 - 1);
    settings->setBoolForKey("runatfirsttime", false);
    settings->setBoolForKey("sound", true);
    ASSERT_TRUE(settings->flush());

    settings = relaunch();
    EXPECT_EQ(settings->getIntegerForKey("bestlevel", 1), 17);
    EXPECT_EQ(settings->getIntegerForKey("negative", 0), -2147483647 - 1);
    EXPECT_FALSE(settings->getBoolForKey("runatfirsttime", true));
    EXPECT_TRUE(settings->getBoolForKey("sound", false));
    EXPECT_EQ(filesIn(data.path()), std::vector<std::string>{"settings.xml"});

    // A later run that changes one value keeps the others it never touched.
    settings->setIntegerForKey("bestlevel", 18);
    ASSERT_TRUE(settings->flush());
    settings = relaunch();
    EXPECT_EQ(settings->getIntegerForKey("bestlevel", 1), 18);
    EXPECT_FALSE(settings->getBoolForKey("runatfirsttime", true));
}

TEST(UserDefault, FlushBeforeAnyReadKeepsTheSavedValues) {
    FreshDataDirectory data;
    tern::UserDefault::getInstance()->setIntegerForKey("bestlevel", 9);
    ASSERT_TRUE(tern::UserDefault::getInstance()->flush());
    tern::UserDefault* settings = relaunch();
    settings->setIntegerForKey("starforlevel1", 3);
    ASSERT_TRUE(settings->flush());
    EXPECT_EQ(relaunch()->getIntegerForKey("bestlevel", 1), 9);
}

TEST(UserDefault, CreatesAMissingDataDirectory) {
    FreshDataDirectory data;
    const std::string nested = data.path() + "/deeper/quillane";
    tern::FileUtils::getInstance()->setWritablePath(nested);
    tern::UserDefault::destroyInstance();
    tern::UserDefault::getInstance()->setIntegerForKey("bestlevel", 4);
    ASSERT_TRUE(tern::UserDefault::getInstance()->flush());
    EXPECT_TRUE(fs::is_regular_file(nested + "/settings.xml"));
    EXPECT_EQ(relaunch()->getIntegerForKey("bestlevel", 1), 4);
}

TEST(UserDefault, KeysAndValuesOfAnyTextRoundTrip) {
    FreshDataDirectory data;
    const std::vector<std::string> keys = {
        "starforlevel%d",
        "a<b>&\"c'd",
        "</settings>",
        "]]><!--",
        "line\nbreak\ttab\rreturn",
        "  padded  ",
        "",
        "caf\xc3\xa9 \xe2\x98\x85",
        "\x01\x1f control",
        "entry key=\"x\"",
    };
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    for (size_t i = 0; i < keys.size(); ++i) settings->setIntegerForKey(keys[i], static_cast<int>(i) + 100);
    ASSERT_TRUE(settings->flush());

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(data.settingsFile().c_str())) << readFile(data.settingsFile());

    settings = relaunch();
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(settings->getIntegerForKey(keys[i], -1), static_cast<int>(i) + 100) << "key \"" << keys[i] << "\"";
}

TEST(UserDefault, ValuesOfTheWrongKindReadAsTheDefault) {
    FreshDataDirectory data;
    writeFile(data.settingsFile(),
              "<settings><entry key=\"word\" value=\"twelve\"/><entry key=\"partial\" value=\"12abc\"/>"
              "<entry key=\"huge\" value=\"99999999999\"/><entry key=\"tiny\" value=\"-99999999999\"/><entry "
              "key=\"flag\" value=\"maybe\"/>"
              "<entry key=\"nokey\"/><entry value=\"3\"/><entry key=\"ok\" value=\"5\"/></settings>");
    tern::LogCapture log;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    EXPECT_EQ(settings->getIntegerForKey("word", 7), 7);
    EXPECT_EQ(settings->getIntegerForKey("partial", 7), 7);
    // Too large for an int, but a number: the nearest int, so that callers can bound it.
    EXPECT_EQ(settings->getIntegerForKey("huge", 7), 2147483647);
    EXPECT_EQ(settings->getIntegerForKey("tiny", 7), -2147483647 - 1);
    EXPECT_TRUE(settings->getBoolForKey("flag", true));
    EXPECT_FALSE(settings->getBoolForKey("flag", false));
    EXPECT_EQ(settings->getIntegerForKey("ok", 0), 5);
    EXPECT_TRUE(log.lines().empty());
}

struct CorruptCase {
    const char* name;
    std::string contents;
};

void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class UserDefaultCorruptFile : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(UserDefaultCorruptFile, ReadsDefaultsWithOneLogLineAndKeepsTheFileAside) {
    FreshDataDirectory data;
    writeFile(data.settingsFile(), GetParam().contents);

    tern::LogCapture log;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    EXPECT_EQ(settings->getIntegerForKey("bestlevel", 1), 1);
    EXPECT_TRUE(settings->getBoolForKey("runatfirsttime", true));
    EXPECT_EQ(settings->getIntegerForKey("starforlevel1", 0), 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(data.settingsFile()), std::string::npos) << log.lines()[0];

    // The next save writes a new file and leaves the unreadable one untouched beside it.
    settings->setIntegerForKey("bestlevel", 2);
    ASSERT_TRUE(settings->flush());
    std::vector<std::string> files = filesIn(data.path());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "settings.xml");
    EXPECT_EQ(files[1].rfind("settings.xml.corrupt-", 0), 0u) << files[1];
    EXPECT_NE(log.lines()[0].find(files[1]), std::string::npos) << log.lines()[0];
    EXPECT_EQ(readFile(data.path() + "/" + files[1]), GetParam().contents);
    EXPECT_EQ(relaunch()->getIntegerForKey("bestlevel", 1), 2);
    EXPECT_EQ(log.lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserDefaultCorruptFile,
    ::testing::Values(CorruptCase{"Garbage", "\x89PNG not settings at all"},
                      CorruptCase{"Truncated", "<settings><entry key=\"bestlevel\" val"}, CorruptCase{"Empty", ""},
                      CorruptCase{"OtherRoot", "<preferences><entry key=\"bestlevel\" value=\"5\"/></preferences>"},
                      CorruptCase{"ZeroBytes", std::string(64, '\0')}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

TEST(UserDefault, ADirectoryInPlaceOfTheFileIsMovedAsideSoProgressCanBeSaved) {
    FreshDataDirectory data;
    fs::create_directories(data.settingsFile() + "/inside");
    tern::LogCapture log;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    EXPECT_EQ(settings->getIntegerForKey("bestlevel", 1), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    settings->setIntegerForKey("bestlevel", 6);
    ASSERT_TRUE(settings->flush());
    EXPECT_EQ(relaunch()->getIntegerForKey("bestlevel", 1), 6);
    std::vector<std::string> files = filesIn(data.path());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(fs::is_directory(data.path() + "/" + files[1] + "/inside")) << files[1];
}

TEST(UserDefault, TwoCorruptFilesInOneSecondAreBothKept) {
    FreshDataDirectory data;
    for (int i = 0; i < 2; ++i) {
        writeFile(data.settingsFile(), "broken " + std::to_string(i));
        tern::UserDefault::destroyInstance();
        tern::LogCapture log;
        EXPECT_EQ(tern::UserDefault::getInstance()->getIntegerForKey("bestlevel", 1), 1);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    std::vector<std::string> files = filesIn(data.path());
    ASSERT_EQ(files.size(), 2u);
    std::vector<std::string> kept = {readFile(data.path() + "/" + files[0]), readFile(data.path() + "/" + files[1])};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"broken 0", "broken 1"}));
}

TEST(UserDefault, AnUnwritableDirectoryFailsTheFlushWithOneLogLine) {
    FreshDataDirectory data;
    // A plain file where the directory should be: even root cannot create anything below it.
    writeFile(data.path() + "/blocker", "");
    tern::FileUtils::getInstance()->setWritablePath(data.path() + "/blocker/quillane");
    tern::UserDefault::destroyInstance();
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey("bestlevel", 3);
    tern::LogCapture log;
    EXPECT_FALSE(settings->flush());
    EXPECT_EQ(log.lines().size(), 1u);
    // The value is still there for the rest of this run.
    EXPECT_EQ(settings->getIntegerForKey("bestlevel", 1), 3);
}

// What a reader finds in the settings file right now: "" when it parses and every one of the
// expected entries holds the same generation, else what is wrong with it.
std::string checkSnapshot(const std::string& path, size_t entries) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    if (!parsed) return std::string("does not parse: ") + parsed.description();
    size_t count = 0;
    std::string generation;
    for (pugi::xml_node entry : doc.child("settings").children()) {
        std::string value = entry.attribute("value").value();
        if (count++ == 0)
            generation = value;
        else if (value != generation) {
            std::string problem = "mixes generations ";
            problem += generation;
            problem += " and ";
            problem += value;
            return problem;
        }
    }
    if (count != entries) return "holds " + std::to_string(count) + " entries";
    return "";
}

// A child process rewrites the settings in a loop, alternating two complete generations of
// values, while this process keeps reading the file; then the child is killed at a random
// moment. Every read, and the file the kill leaves behind, must parse and hold one whole
// generation: the one before, or one the child wrote. The child writes one generation with a
// flush on its own thread, the other through the save writer's thread.
TEST(UserDefault, AKillInTheMiddleOfAWriteLeavesOldOrNewValues) {
    FreshDataDirectory data;
    constexpr int KEYS = 3000;  // a file of a few hundred kilobytes, so kills land mid-write
    auto writeGeneration = [](int generation) {
        tern::UserDefault* settings = tern::UserDefault::getInstance();
        for (int k = 0; k < KEYS; ++k) settings->setIntegerForKey("key" + std::to_string(k), generation);
        settings->setIntegerForKey("generation", generation);
        if (generation != 2) return settings->flush();
        bool saved = false;
        settings->save([&saved](bool ok) { saved = ok; });
        settings->finishSaves();
        return saved;
    };
    ASSERT_TRUE(writeGeneration(0));

    std::mt19937 random(12345);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            tern::setLogToStderr(false);
            bool told = false;
            for (int generation = 1;; generation = generation % 2 + 1) {
                if (!writeGeneration(generation)) _exit(3);
                if (!told) told = write(ready[1], "x", 1) == 1;
            }
        }
        close(ready[1]);
        char signal = 0;
        ASSERT_EQ(read(ready[0], &signal, 1), 1);
        close(ready[0]);

        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random));
        std::string torn;
        while (torn.empty() && std::chrono::steady_clock::now() < until)
            torn = checkSnapshot(data.settingsFile(), KEYS + 1);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with status " << status;
        EXPECT_EQ(torn, "") << "a reader saw a half-written file";

        EXPECT_EQ(checkSnapshot(data.settingsFile(), KEYS + 1), "");
        tern::LogCapture log;
        tern::UserDefault* settings = relaunch();
        const int generation = settings->getIntegerForKey("generation", -1);
        EXPECT_TRUE(generation == 1 || generation == 2) << "generation " << generation;
        int mismatched = 0;
        for (int k = 0; k < KEYS; ++k)
            if (settings->getIntegerForKey("key" + std::to_string(k), -1) != generation) ++mismatched;
        EXPECT_EQ(mismatched, 0);
        EXPECT_TRUE(log.lines().empty());
        tern::UserDefault::destroyInstance();
        if (HasFailure()) break;
    }
}

// Drops this thread's file-system rights to an ordinary user's while alive, so that a chmod 000
// file denies reading even when the tests run as root (root's own checks ignore the mode).
class UnprivilegedFileAccess {
public:
    explicit UnprivilegedFileAccess(bool wanted) {
        if (!wanted || geteuid() != 0) return;
        setfsuid(65534);
        active_ = setfsuid(static_cast<uid_t>(-1)) == 65534;
    }
    ~UnprivilegedFileAccess() {
        if (active_) setfsuid(0);
    }
    UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
    UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;
    bool dropped() const { return geteuid() != 0 || active_; }

private:
    bool active_ = false;
};

struct UnreadableCase {
    const char* name;
    // Makes the saved file unreadable; returns what the log line names as the reason.
    std::string (*makeUnreadable)(const FreshDataDirectory& data);
    void (*restore)(const FreshDataDirectory& data);
    // Whether the case needs an ordinary user's rights (root reads any file mode).
    bool unprivileged;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UserDefaultUnreadableFile : public ::testing::TestWithParam<UnreadableCase> {};

// The player's progress is in there; not being able to read it must never end in writing level
// 1 over it, nor in moving it aside as though it were broken.
TEST_P(UserDefaultUnreadableFile, IsLeftUntouchedAndNeverWrittenOverInThisRun) {
    FreshDataDirectory data;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey("bestlevel", 17);
    settings->setIntegerForKey("starforlevel16", 3);
    ASSERT_TRUE(settings->flush());
    const std::string saved = readFile(data.settingsFile());
    const std::string reason = GetParam().makeUnreadable(data);

    {
        UnprivilegedFileAccess unprivileged(GetParam().unprivileged);
        if (GetParam().unprivileged) {
            ASSERT_TRUE(unprivileged.dropped()) << "file rights could not be dropped";
        }
        tern::LogCapture log;
        settings = relaunch();
        EXPECT_EQ(settings->getIntegerForKey("bestlevel", 1), 1);
        EXPECT_TRUE(settings->isFileUnreadable());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(data.settingsFile()), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(reason), std::string::npos) << log.lines()[0];
        EXPECT_EQ(log.lines()[0].find("not found"), std::string::npos) << log.lines()[0];
        EXPECT_NE(settings->getSaveProblem().find(reason), std::string::npos) << settings->getSaveProblem();

        for (int attempt = 0; attempt < 3; ++attempt) {
            settings->setIntegerForKey("bestlevel", 2 + attempt);
            EXPECT_FALSE(settings->flush());
        }
        EXPECT_EQ(settings->getIntegerForKey("bestlevel", 1), 4) << "the run keeps what it could not save";
        EXPECT_EQ(log.lines().size(), 1u) << "the failed saves add nothing to the log";
    }
    GetParam().restore(data);
    EXPECT_EQ(filesIn(data.path()), std::vector<std::string>{"settings.xml"});
    EXPECT_EQ(readFile(data.settingsFile()), saved);
    settings = relaunch();
    EXPECT_EQ(settings->getIntegerForKey("bestlevel", 1), 17);
    EXPECT_EQ(settings->getIntegerForKey("starforlevel16", 0), 3);
    EXPECT_EQ(settings->getSaveProblem(), "");
}

std::string denyReading(const FreshDataDirectory& data) {
    // Anyone may write in the directory: only the file itself refuses.
    fs::permissions(data.path(), fs::perms::all);
    fs::permissions(data.settingsFile(), fs::perms::none);
    return "Permission denied";
}

void allowReading(const FreshDataDirectory& data) {
    fs::permissions(data.settingsFile(), fs::perms::owner_read | fs::perms::owner_write);
}

std::string linkToItself(const FreshDataDirectory& data) {
    // The real file waits beside a link that points at itself.
    fs::rename(data.settingsFile(), data.path() + "/kept");
    fs::create_symlink("settings.xml", data.settingsFile());
    return "Too many levels of symbolic links";
}

void unlinkFromItself(const FreshDataDirectory& data) {
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(data.settingsFile())));
    fs::remove(data.settingsFile());
    fs::rename(data.path() + "/kept", data.settingsFile());
}

INSTANTIATE_TEST_SUITE_P(Cases, UserDefaultUnreadableFile,
                         ::testing::Values(UnreadableCase{"PermissionDenied", denyReading, allowReading, true},
                                           UnreadableCase{"SymbolicLinkLoop", linkToItself, unlinkFromItself, false}),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

// A full or read-only disk: the values stay in memory, every later flush tries again, and each
// distinct error is logged once however often the game saves.
TEST(UserDefault, AFailedSaveKeepsTheValuesRetriesAndLogsEachErrorOnce) {
    FreshDataDirectory data;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey("bestlevel", 5);
    ASSERT_TRUE(settings->flush());

    tern::LogCapture log;
    struct Failure {
        int error;
        const char* text;
    };
    const Failure failures[] = {{ENOSPC, "No space left on device"}, {EROFS, "Read-only file system"}};
    int level = 5;
    for (const Failure& failure : failures) {
        tern::UserDefault::failWritesForTesting(failure.error);
        for (int attempt = 0; attempt < 50; ++attempt) {
            settings->setIntegerForKey("bestlevel", ++level);
            EXPECT_FALSE(settings->flush());
        }
        EXPECT_EQ(settings->getSaveProblem(), failure.text);
    }
    tern::UserDefault::failWritesForTesting(0);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("No space left on device"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[1].find("Read-only file system"), std::string::npos) << log.lines()[1];
    EXPECT_EQ(filesIn(data.path()), std::vector<std::string>{"settings.xml"}) << "no temporary file is left";
    EXPECT_EQ(relaunch()->getIntegerForKey("bestlevel", 1), 5) << "the last good file is intact";

    // The disk has room again: the next save writes what the failed ones could not.
    settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey("bestlevel", 200);
    settings->setIntegerForKey("starforlevel199", 2);
    tern::UserDefault::failWritesForTesting(ENOSPC);
    EXPECT_FALSE(settings->flush());
    tern::UserDefault::failWritesForTesting(0);
    EXPECT_TRUE(settings->flush());
    EXPECT_EQ(settings->getSaveProblem(), "");
    EXPECT_EQ(relaunch()->getIntegerForKey("bestlevel", 1), 200);
    EXPECT_EQ(tern::UserDefault::getInstance()->getIntegerForKey("starforlevel199", 0), 2);
    EXPECT_EQ(log.lines().size(), 2u);
}

// A real failure of the file system, not an injected one: the lock file's name is taken by a
// directory, which even root cannot open for writing.
TEST(UserDefault, ASaveTheFileSystemRefusesFailsWithoutTouchingTheSavedFile) {
    FreshDataDirectory data;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey("bestlevel", 8);
    ASSERT_TRUE(settings->flush());
    fs::remove(data.settingsFile() + ".lock");
    fs::create_directory(data.settingsFile() + ".lock");
    tern::LogCapture log;
    settings->setIntegerForKey("bestlevel", 9);
    EXPECT_FALSE(settings->flush());
    EXPECT_FALSE(settings->flush());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(settings->getSaveProblem(), "Is a directory");
    EXPECT_EQ(relaunch()->getIntegerForKey("bestlevel", 1), 8);
    fs::remove(data.settingsFile() + ".lock");
    settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey("bestlevel", 9);
    EXPECT_TRUE(settings->flush());
    EXPECT_EQ(relaunch()->getIntegerForKey("bestlevel", 1), 9);
}

// Another copy of the game saved since this one read the file: this copy's next save keeps the
// other's progress and preferences it did not touch itself, and from then on shows them. A key
// set while that save was being written stays as set, since it is newer than the file.
TEST(UserDefault, ASaveMergesWhatAnotherCopySavedAndShowsIt) {
    FreshDataDirectory data;
    GameManager* manager = GameManager::getInstance();  // its merge rules for the game's keys
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey("bestlevel", 2);
    settings->setBoolForKey("muted", false);
    settings->setBoolForKey("fullscreen", false);
    ASSERT_TRUE(settings->flush());
    manager->reloadForTesting();
    ASSERT_EQ(manager->getHighestLevel(), 2);

    writeFile(data.settingsFile(), R"(<?xml version="1.0"?>
<settings>
  <entry key="bestlevel" value="9" />
  <entry key="starforlevel8" value="3" />
  <entry key="muted" value="true" />
  <entry key="fullscreen" value="true" />
</settings>
)");
    settings->setIntegerForKey("starforlevel3", 2);
    settings->setBoolForKey("fullscreen", false);
    std::mutex held;
    held.lock();
    tern::UserDefault::setBeforeWriteForTesting([&held] { std::lock_guard<std::mutex> wait(held); });
    settings->save();
    // Pressed while the save is still on its way to the disk.
    settings->setBoolForKey("muted", false);
    held.unlock();
    settings->finishSaves();
    tern::UserDefault::setBeforeWriteForTesting(nullptr);

    EXPECT_EQ(settings->getIntegerForKey("starforlevel8", 0), 3) << "the other copy's win shows here";
    EXPECT_EQ(settings->getIntegerForKey("starforlevel3", 0), 2);
    EXPECT_EQ(manager->getHighestLevel(), 9);
    EXPECT_FALSE(settings->getBoolForKey("fullscreen", true)) << "changed here since the file was read";
    EXPECT_FALSE(settings->getBoolForKey("muted", true)) << "set after the save's copy was taken";
    tern::UserDefault* next = relaunch();
    EXPECT_EQ(next->getIntegerForKey("bestlevel", 1), 9);
    EXPECT_EQ(next->getIntegerForKey("starforlevel3", 0), 2);
    EXPECT_EQ(next->getIntegerForKey("starforlevel8", 0), 3);
    EXPECT_FALSE(next->getBoolForKey("fullscreen", true));
    EXPECT_TRUE(next->getBoolForKey("muted", false)) << "the other copy's choice, untouched by the save";
    manager->reloadForTesting();
}

// A run killed in the middle of a write leaves its temporary file (older versions used one fixed
// name): the next start removes it and never takes it for progress.
TEST(UserDefault, AKilledWritesTemporaryFileIsRemovedAtTheNextStartAndNeverRead) {
    FreshDataDirectory data;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey("bestlevel", 4);
    ASSERT_TRUE(settings->flush());
    const std::string newer = R"(<?xml version="1.0"?><settings><entry key="bestlevel" value="50" /></settings>)";
    for (const char* name : {".tmp", ".tmp-Ab12Cd"}) writeFile(data.settingsFile() + name, newer);
    fs::create_directory(data.settingsFile() + ".tmp-zzzzzz");  // not a file a write makes

    tern::LogCapture log;
    settings = relaunch();
    EXPECT_EQ(settings->getIntegerForKey("bestlevel", 1), 4);
    EXPECT_EQ(filesIn(data.path()), (std::vector<std::string>{"settings.xml", "settings.xml.tmp-zzzzzz"}));
    EXPECT_TRUE(log.lines().empty());
}
