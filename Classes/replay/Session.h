// What the command line's recording, replay, digest and bot options make of one run of the
// game: it checks them and reads the replay before anything else happens, picks the data
// directory (a scratch one of its own for replays and bot runs unless one is given), sets the
// saved settings and the random stream a replay starts from, hooks the recorder, the replayer
// or the bot into the application, prints digests and bot results, and cleans up.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "input/InputRecording.h"

namespace tern {
class Application;
class InputRecorder;
class InputReplayer;
}  // namespace tern
class Bot;

struct SessionOptions {
    std::string recordPath;    // --record FILE
    std::string replayPath;    // --replay FILE
    bool digest = false;       // --digest
    bool bot = false;          // --bot
    int levels = 0;            // --levels K (0: not given)
    int level = 0;             // --level N (0: not given)
    std::string dataDir;       // --data-dir DIR
    int64_t randomState = -1;  // --random HEX (-1: not given; the stream as the game starts it)
};

class Session {
public:
    /// Lines of --digest: one after every this many frames, and one at the end.
    static constexpr long kDigestEvery = 60;

    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Checks the options together and reads the replay file. False with a one-line message
    /// (naming the file and line for a bad replay): the program then stops with exit code 2
    /// before it opens a window or touches saved progress.
    bool prepare(const SessionOptions& options, std::string* error);

    /// What the user should hear about the replay before it plays (a file cut short), or "".
    const std::string& notice() const { return replayNotice; }

    /// Where saved progress lives for this run: --data-dir, else a new scratch directory for a
    /// replay or a bot run, else "" (the usual place). Created on first call.
    std::string dataDirectory(std::string* error);
    /// The level the run starts at: the recording's for a replay, else --level (0: title screen).
    int startLevel() const;
    /// The window size to open with (0, 0: the usual).
    void windowSize(int* width, int* height) const;

    /// After the data directory is in use and before the application runs: lays the recording's
    /// settings and random state over the game's (replay), or opens the recording and notes the
    /// state it starts from (record), and hooks everything into the application.
    bool attach(tern::Application* app, std::string* error);

    /// After the application ran: the last digest, the end of the recording, the scratch
    /// directory removed. Returns the exit code.
    int finish(int runCode);

    /// The C library's 48-bit random state (lrand48 and friends), read and set.
    static uint64_t randomState();
    static void setRandomState(uint64_t state);

private:
    void afterFrame(long frame);

    SessionOptions commandLine;
    tern::InputRecording recording;
    bool replaying = false;
    std::string scratchDir;
    std::string dataDir;
    std::unique_ptr<tern::InputRecorder> recorder;
    std::unique_ptr<tern::InputReplayer> replayer;
    std::unique_ptr<Bot> bot;
    tern::Application* application = nullptr;
    tern::InputRecording header;  // the header being recorded
    bool headerWritten = false;
    uint64_t lastDigest = 0;
    long framesRun = 0;
    FILE* output = stdout;  // where digest and bot lines go
    std::string replayNotice;
};
