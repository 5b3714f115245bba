// Several real copies of the game on one data directory, as a player has them with two windows
// open: wins made in both at once all reach the file, a write held for seconds by one copy
// costs the other nothing, saves at the same moment never fail, and a copy ended by a signal
// or quitting after a full disk still keeps its win.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pugixml.hpp>

#include "ProgramRunner.h"
#include "tern.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using test_support::programPath;
using test_support::readFile;

// One copy of the game started in the background, its output caught in files of its own, its
// log on standard error. With a wrapper (strace), pid() is the game under it.
class RunningCopy {
public:
    RunningCopy(const fs::path& scratch, const std::string& name, const std::vector<std::string>& arguments,
                const std::vector<std::string>& wrapper = {})
        : out_(scratch / (name + ".out")), err_(scratch / (name + ".err")) {
        const fs::path state = scratch / (name + "-state");
        fs::create_directories(state);
        std::vector<std::string> words = wrapper;
        words.push_back(programPath());
        words.insert(words.end(), arguments.begin(), arguments.end());
        launcher_ = fork();
        if (launcher_ == 0) {
            setenv("QUILLANE_LOG", "stderr", 1);
            setenv("XDG_STATE_HOME", state.c_str(), 1);
            if (!wrapper.empty()) {
                // The leak checker cannot run under a tracer; the sanitizer build's other checks can.
                const char* asan = std::getenv("ASAN_OPTIONS");
                setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
            }
            int in = open("/dev/null", O_RDONLY);
            int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0) _exit(127);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            argv.reserve(words.size() + 1);
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        game_ = launcher_;
        if (!wrapper.empty() && launcher_ > 0) {
            const std::string children =
                "/proc/" + std::to_string(launcher_) + "/task/" + std::to_string(launcher_) + "/children";
            for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;
                 std::this_thread::sleep_for(5ms)) {
                // strace may start a short-lived probe of its own first.
                std::istringstream list(readFile(children));
                for (pid_t child = 0; list >> child;)
                    if (readFile("/proc/" + std::to_string(child) + "/comm") == "quillane\n") game_ = child;
                if (game_ != launcher_) break;
            }
        }
    }
    ~RunningCopy() {
        if (!waited_ && launcher_ > 0) {
            kill(launcher_, SIGKILL);
            waitpid(launcher_, nullptr, 0);
        }
    }
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    pid_t pid() const { return game_; }

    bool waitForOutput(const std::string& text, std::chrono::seconds limit) const {
        for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(10ms))
            if (out().find(text) != std::string::npos) return true;
        return false;
    }

    /// The exit code; minus the signal's number when a signal ended it.
    int wait() {
        int status = 0;
        waitpid(launcher_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    std::string out() const { return readFile(out_); }
    std::string err() const { return readFile(err_); }

private:
    fs::path out_, err_;
    pid_t launcher_ = -1, game_ = -1;
    bool waited_ = false;
};

// The settings file's entries; empty when it is missing or does not parse.
std::map<std::string, std::string> savedValues(const fs::path& dataDir) {
    std::map<std::string, std::string> values;
    pugi::xml_document doc;
    if (!doc.load_file((dataDir / "settings.xml").c_str())) return values;
    for (pugi::xml_node entry : doc.child("settings").children("entry"))
        values[entry.attribute("key").value()] = entry.attribute("value").value();
    return values;
}

// What a copy left in the data directory besides the settings file and its lock.
std::vector<std::string> leftovers(const fs::path& dataDir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        const std::string name = entry.path().filename().string();
        if (name != "settings.xml" && name != "settings.xml.lock") names.push_back(name);
    }
    return names;
}

bool haveStrace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

// strace holding the game's fsync calls (each thread counts its own): the first one of each
// thread when `first` is set, otherwise every one, for `seconds`.
std::vector<std::string> holdingFsync(int seconds, bool first) {
    std::string inject = "inject=fsync:delay_enter=" + std::to_string(seconds * 1000000);
    if (first) inject += ":when=1";
    return {"strace", "-f", "--seccomp-bpf", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e", inject};
}

std::vector<std::string> botOn(const fs::path& dataDir, int level, int levels) {
    return {"--headless",           "--bot",      "--level",       std::to_string(level), "--levels",
            std::to_string(levels), "--data-dir", dataDir.string()};
}

class SharedProgressTest : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        char dir[] = "/tmp/quillane-shared-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        scratch_ = dir;
        data_ = scratch_ / "data";
        fs::create_directories(data_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }

    // Both wins of two bots, one on level 3 and one on level 8, are in the file.
    void expectBothWins() {
        const auto values = savedValues(data_);
        EXPECT_EQ(values.count("starforlevel3"), 1u) << "the win of level 3 was lost";
        EXPECT_EQ(values.count("starforlevel8"), 1u) << "the win of level 8 was lost";
        EXPECT_EQ(values.count("bestclearedforlevel3"), 1u);
        EXPECT_EQ(values.count("bestclearedforlevel8"), 1u);
        EXPECT_EQ(values.count("bestlevel") ? values.at("bestlevel") : "", "9");
        EXPECT_EQ(leftovers(data_), std::vector<std::string>{});
    }

    fs::path scratch_, data_;
};

}  // namespace

TEST_F(SharedProgressTest, TwoCopiesWinningDifferentLevelsAtOnceKeepBothWins) {
    RunningCopy three(scratch_, "three", botOn(data_, 3, 1));
    RunningCopy eight(scratch_, "eight", botOn(data_, 8, 1));
    EXPECT_EQ(three.wait(), 0) << three.err();
    EXPECT_EQ(eight.wait(), 0) << eight.err();
    ASSERT_NE(three.out().find("level 3 won"), std::string::npos) << three.out();
    ASSERT_NE(eight.out().find("level 8 won"), std::string::npos) << eight.out();
    expectBothWins();
}

// One copy's write stuck on a slow disk for 15 s while it holds the file: the other copy waits
// for it instead of writing over it, and neither file is torn nor a save refused.
TEST_F(SharedProgressTest, AWriteHeldFifteenSecondsCostsTheOtherCopyNothing) {
    if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
    RunningCopy three(scratch_, "three", botOn(data_, 3, 1), holdingFsync(15, true));
    // The held copy is in the middle of its first write (its temporary file is there) before
    // the other starts.
    auto writing = [this] {
        for (const auto& entry : fs::directory_iterator(data_))
            if (entry.path().filename().string().rfind("settings.xml.tmp", 0) == 0) return true;
        return false;
    };
    for (auto until = std::chrono::steady_clock::now() + 60s; !writing() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(writing()) << three.err();
    RunningCopy eight(scratch_, "eight", botOn(data_, 8, 1));
    EXPECT_EQ(eight.wait(), 0) << eight.err();
    EXPECT_EQ(three.wait(), 0) << three.err();
    for (const RunningCopy* copy : {&three, &eight})
        EXPECT_EQ(copy->err().find("could not be saved"), std::string::npos) << copy->err();
    EXPECT_EQ(three.err().find("could not be read"), std::string::npos) << three.err();
    EXPECT_EQ(eight.err().find("could not be read"), std::string::npos) << eight.err();
    expectBothWins();
}

// M pressed and released on every frame in three copies at once: every press saves, and none of
// those saves may fail for another copy's write.
TEST_F(SharedProgressTest, ThreeCopiesSavingEveryFrameNeverFail) {
    constexpr int kFrames = 240;
    const int keyM = static_cast<int>(tern::KeyCode::KEY_M);
    std::ostringstream recording;
    recording
        << "quillane-recording 1\ngame test\nlevel 0\ndesign 640 1136\nwindow 640 1136\nrandom 000000000000\nbegin\n";
    for (int frame = 1; frame < kFrames; ++frame)
        recording << frame << " key-down " << keyM << "\n" << frame << " key-up " << keyM << "\n";
    recording << kFrames << " end\n";
    const fs::path file = scratch_ / "mute.rec";
    std::ofstream(file) << recording.str();

    constexpr int kCopies = 3;
    std::vector<std::unique_ptr<RunningCopy>> copies;
    copies.reserve(kCopies);
    for (int i = 0; i < kCopies; ++i)
        copies.push_back(std::make_unique<RunningCopy>(
            scratch_, "copy" + std::to_string(i),
            std::vector<std::string>{"--headless", "--replay", file.string(), "--data-dir", data_.string()}));
    for (auto& copy : copies) {
        EXPECT_EQ(copy->wait(), 0) << copy->err();
        EXPECT_EQ(copy->err().find("could not be saved"), std::string::npos) << copy->err();
        EXPECT_NE(copy->err().find("Sound off"), std::string::npos) << "M did not reach the game: " << copy->err();
    }
    EXPECT_EQ(savedValues(data_).count("muted"), 1u);
    EXPECT_EQ(leftovers(data_), std::vector<std::string>{});
}

// A closed terminal (SIGHUP) or Ctrl+Backslash (SIGQUIT) while the win is being written ends the
// game as SIGTERM does: the write finishes, the win is kept, no temporary file stays behind.
TEST_F(SharedProgressTest, ASignalDuringASaveWaitsForItAsSigtermDoes) {
    if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(data_);
        fs::create_directories(data_);
        // Every write takes about 4 s, so the win's is still under way when the signal comes.
        RunningCopy copy(scratch_, "signalled", botOn(data_, 3, 2), holdingFsync(2, false));
        ASSERT_TRUE(copy.waitForOutput("level 3 won", 60s)) << copy.out() << copy.err();
        ASSERT_EQ(kill(copy.pid(), signal), 0);
        EXPECT_EQ(copy.wait(), 0) << copy.err();
        const auto values = savedValues(data_);
        EXPECT_EQ(values.count("starforlevel3"), 1u) << "the win was lost";
        EXPECT_EQ(values.count("bestlevel") ? values.at("bestlevel") : "", "4");
        EXPECT_EQ(leftovers(data_), std::vector<std::string>{});
    }
}

// A win on a full disk cannot be saved; the player frees some room and quits without another
// save: the quit writes it. On a small file system of its own (a private mount namespace), so
// the disk really is full.
TEST_F(SharedProgressTest, AWinThatAFullDiskRefusedIsSavedAtQuit) {
    const bool root = geteuid() == 0;
    const std::string unshare = root ? "unshare -m" : "unshare -Urm";
    if (std::system((unshare + " true >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "no private mount namespace to put a small file system in";
    const fs::path script = scratch_ / "full-disk.sh";
    std::ofstream(script) << R"(set -u
data="$1"; program="$2"; scratch="$3"
mount -t tmpfs -o size=256k tmpfs "$data" || exit 90
# Fill it to the last byte.
dd if=/dev/zero of="$data/filler" bs=4k >/dev/null 2>&1
QUILLANE_LOG=stderr XDG_STATE_HOME="$scratch/state" "$program" --headless --bot --level 3 --levels 2 \
  --data-dir "$data" >"$scratch/out" 2>"$scratch/err" </dev/null &
game=$!
for i in $(seq 600); do
  grep -q "level 3 won" "$scratch/out" && grep -q "could not be saved" "$scratch/err" && break
  sleep 0.1
done
grep -q "could not be saved" "$scratch/err" || { kill -9 $game; exit 91; }
rm "$data/filler"
kill -TERM $game
wait $game
echo "exit $?" >>"$scratch/out"
cp "$data/settings.xml" "$scratch/saved.xml" 2>/dev/null
exit 0
)";
    const std::string command = unshare + " bash '" + script.string() + "' '" + data_.string() + "' '" + programPath() +
                                "' '" + scratch_.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 90) GTEST_SKIP() << "a small file system could not be mounted";
    ASSERT_EQ(WEXITSTATUS(status), 0) << readFile(scratch_ / "out") << readFile(scratch_ / "err");
    EXPECT_NE(readFile(scratch_ / "out").find("exit 0"), std::string::npos) << readFile(scratch_ / "out");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((scratch_ / "saved.xml").c_str())) << "nothing was saved at quit";
    bool won = false;
    for (pugi::xml_node entry : doc.child("settings").children("entry"))
        if (std::string(entry.attribute("key").value()) == "starforlevel3") won = true;
    EXPECT_TRUE(won) << "the win of level 3 was lost";
}
