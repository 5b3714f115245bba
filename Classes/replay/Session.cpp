/*
 * Carries one run from checked options to exit code. The calls build on each other: prepare()
 * settles whether this is a replay, dataDirectory() picks the folder, attach() changes settings
 * and random state and installs the hooks, afterFrame() runs from the frame observer, and finish()
 * unhooks and closes everything. Recording has a twist: the file is opened twice, because its
 * header needs a window size that is not yet known in attach(), and headerWritten tracks whether
 * the second opening has happened.
 */
#include "replay/Session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/AppDelegate.h"
#include "app/GameManager.h"
#include "bot/Bot.h"
#include "input/InputRecorder.h"
#include "input/InputReplayer.h"
#include "replay/GameDigest.h"
#include "replay/ScratchDirectory.h"
#include "tern.h"

#ifndef QUILLANE_VERSION
#define QUILLANE_VERSION "unknown"
#endif

Session::Session() = default;

// After finish() scratchDir is empty, so this does nothing on the normal path.
Session::~Session() {
    // finish() normally does this; a run cut short by an exception still leaves no scratch.
    if (!scratchDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratchDir, ec);
    }
}

uint64_t Session::randomState() {
    // seed48 hands back the state it replaces; putting it straight back leaves the stream as it was.
    unsigned short probe[3] = {0, 0, 0};
    // The pointer seed48 returns refers to its own static buffer, which the next call overwrites,
    // so the three words are copied out before the state is put back.
    unsigned short* old = seed48(probe);
    unsigned short state[3] = {old[0], old[1], old[2]};
    seed48(state);
    // The lowest word comes first: {0x330e, 0x0001, 0} packs to 0x1330e. setRandomState() unpacks
    // in the same order, and the two must stay matched.
    return static_cast<uint64_t>(state[0]) | static_cast<uint64_t>(state[1]) << 16 |
           static_cast<uint64_t>(state[2]) << 32;
}

// Takes the low 48 bits; anything above them is dropped.
void Session::setRandomState(uint64_t value) {
    unsigned short state[3] = {static_cast<unsigned short>(value & 0xffff),
                               static_cast<unsigned short>((value >> 16) & 0xffff),
                               static_cast<unsigned short>((value >> 32) & 0xffff)};
    seed48(state);
}

// Each refused combination returns at once, so the first conflict found is the one reported.
// Nothing outside this object is changed here, and replaying turns true only after the recording
// has loaded.
bool Session::prepare(const SessionOptions& options, std::string* error) {
    commandLine = options;
    const bool replay = !options.replayPath.empty();
    if (replay && !options.recordPath.empty()) {
        *error = "--record and --replay cannot be used together";
        return false;
    }
    if (replay && options.bot) {
        *error = "--bot and --replay cannot be used together";
        return false;
    }
    if (replay && options.level > 0) {
        *error = "--level cannot be used with --replay (the recording holds its level)";
        return false;
    }
    if (options.levels > 0 && !options.bot) {
        *error = "--levels needs --bot";
        return false;
    }
    if (options.randomState >= 0 && !options.bot) {
        *error = "--random needs --bot (a replay starts from its recording's random state)";
        return false;
    }
    if (options.digest && !replay && !options.bot) {
        *error = "--digest needs --replay or --bot";
        return false;
    }
    if (!replay) return true;

    tern::InputRecording::Expect expect;
    expect.designWidth = static_cast<int>(AppDelegate::kDesignWidth);
    expect.designHeight = static_cast<int>(AppDelegate::kDesignHeight);
    expect.maxLevel = GameManager::kMaxLevel;
    if (!recording.load(options.replayPath, error, expect)) return false;
    // A recording without its end line is still played; the user gets a notice instead of an
    // error.
    if (recording.cutShort)
        replayNotice = options.replayPath + ": cut short (the recording has no end line): playing the " +
                       std::to_string(recording.endFrame) + " frames up to its last input";
    replaying = true;
    return true;
}

// An empty result has two meanings: an ordinary run that uses the usual place, or a scratch
// directory that could not be made, in which case make() has set *error. Once a directory is
// chosen, later calls return the same one.
std::string Session::dataDirectory(std::string* error) {
    if (!dataDir.empty()) return dataDir;
    if (!commandLine.dataDir.empty()) {
        dataDir = commandLine.dataDir;
    } else if (replaying || commandLine.bot) {
        // Never the player's own progress: a directory of this run's own, removed at the end.
        scratchDir = dataDir = ScratchDirectory::make(ScratchDirectory::temporaryFolder(), error);
    }
    return dataDir;
}

int Session::startLevel() const {
    if (replaying) return static_cast<int>(recording.startLevel);
    // A bot run without --level starts at level 1, since 0 would mean the title screen.
    if (commandLine.bot && commandLine.level <= 0) return 1;
    return commandLine.level;
}

void Session::windowSize(int* width, int* height) const {
    *width = replaying ? recording.windowWidth : 0;
    *height = replaying ? recording.windowHeight : 0;
}

// The order matters: replay or bot first puts settings and random stream in place, and the
// recorder then notes them as its starting state. Returns false only when the recording file
// cannot be opened.
bool Session::attach(tern::Application* app, std::string* error) {
    application = app;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    if (replaying) {
        for (const auto& [key, value] : recording.settings) settings->setStringForKey(key, value);
        setRandomState(recording.randomState);
        replayer = std::make_unique<tern::InputReplayer>(recording);
        app->setInputSource(replayer.get());
        // Answers from the recording instead of asking. When the replayer has no answer for this
        // frame the dialog gets "no".
        tern::Dialog::setAnswerHook([this](const std::string&, const std::string&) {
            bool yes = false;
            return replayer->dialogAnswer(application->getFrameNumber(), &yes) && yes;
        });
        if (recording.gameVersion != QUILLANE_VERSION)
            tern::log("Replay \"%s\" was recorded by version %s; this is %s", commandLine.replayPath.c_str(),
                      recording.gameVersion.c_str(), QUILLANE_VERSION);
    }

    if (commandLine.bot) {
        const int first = startLevel();
        const int levels = std::max(1, commandLine.levels);
        if (!scratchDir.empty()) {
            // A fresh player on a scratch directory: every level the run plays is open, so that
            // a lost level can still be followed by the next, and no first-run guide.
            const int open = std::min(GameManager::kMaxLevel, first + levels - 1);
            if (settings->getIntegerForKey(GameManager::kBestLevelKey, 1) < open)
                settings->setIntegerForKey(GameManager::kBestLevelKey, open);
            settings->setBoolForKey(GameManager::kFirstRunKey, false);
        }
        // The same way a replay restores the stream, so a --record of this run replays it.
        if (commandLine.randomState >= 0) setRandomState(static_cast<uint64_t>(commandLine.randomState));
        bot = std::make_unique<Bot>(levels);
        // A local copy lets the callback print without holding the session; the flush makes each
        // result visible as soon as its level ends.
        FILE* out = output;
        bot->setResultCallback([out](const Bot::Result& result) {
            std::fprintf(out, "%s\n", result.line().c_str());
            std::fflush(out);
            tern::log("Bot: level %d took %.3f s of planning, %d cuts closed early", result.level,
                      result.planningSeconds, result.escapes);
        });
        app->setInputSource(bot.get());
    }

    if (!commandLine.recordPath.empty()) {
        header.gameVersion = QUILLANE_VERSION;
        header.startLevel = startLevel();
        header.designWidth = static_cast<int>(AppDelegate::kDesignWidth);
        header.designHeight = static_cast<int>(AppDelegate::kDesignHeight);
        // Read after the bot's seeding and level unlocking above, so a recorded bot run stores the
        // state it really starts from.
        header.randomState = randomState();
        header.settings = settings->getAllValues();
        recorder = std::make_unique<tern::InputRecorder>();
        // The window's size is known once it is open; the header waits for it (see below), so
        // the file is made now only to find out early that it can be written.
        if (!recorder->open(commandLine.recordPath, header, error)) return false;
        headerWritten = false;
        app->setInputObserver([this](const tern::InputEvent& event) {
            // An input can arrive before the first frame is done, and the header has to be in the
            // file ahead of it.
            if (!headerWritten) afterFrame(-1);
            recorder->record(application->getFrameNumber(), event);
        });
        tern::Dialog::setAnswerHook([this](const std::string& title, const std::string& message) {
            // The player is asked first and the answer is then stored under the current frame
            // number. This hook cannot displace the replayer's, because prepare() refuses --record
            // with --replay.
            const bool yes = tern::Dialog::ask(title, message);
            if (!headerWritten) afterFrame(-1);
            recorder->record(application->getFrameNumber(), tern::InputEvent::dialogAnswer(yes));
            return yes;
        });
    }

    app->setFrameObserver([this](long frame) { afterFrame(frame); });
    return true;
}

// Called with the zero-based number of the frame just done, or with -1 to write a pending header
// and nothing else.
void Session::afterFrame(long frame) {
    if (recorder && !headerWritten) {
        // Rewritten now that the window is open, before the first input or after the first frame.
        tern::GLView* view = tern::Director::getInstance()->getOpenGLView();
        // Without a view the design size stands in for the window, and neither side is stored as
        // less than 1.
        const tern::Size size = view ? view->getFrameSize() : tern::Size(header.designWidth, header.designHeight);
        header.windowWidth = std::max(1, static_cast<int>(size.width));
        header.windowHeight = std::max(1, static_cast<int>(size.height));
        std::string ignored;
        recorder->open(commandLine.recordPath, header, &ignored);
        headerWritten = true;
    }
    if (frame < 0) return;
    // Frame 59 makes framesRun 60, which is when the first digest line is printed.
    framesRun = frame + 1;
    if (recorder) recorder->frameDone(frame + 1);
    if (commandLine.digest) {
        // Taken after every frame, not just the printed ones, so that finish() has the last state:
        // a run of 130 frames prints 60, 120 and then "end 130".
        lastDigest = GameDigest::ofRunningGame();
        if (framesRun % kDigestEvery == 0)
            std::fprintf(output, "%ld %s\n", framesRun, GameDigest::hex(lastDigest).c_str());
    }
}

int Session::finish(int runCode) {
    int code = runCode;
    if (application) {
        // The hooks point at objects this session owns or at the session itself, so they are taken
        // out before those can go away.
        application->setInputSource(nullptr);
        application->setInputObserver(nullptr);
        application->setFrameObserver(nullptr);
    }
    if (replayer || recorder) tern::Dialog::setAnswerHook(nullptr);
    if (commandLine.digest) std::fprintf(output, "end %ld %s\n", framesRun, GameDigest::hex(lastDigest).c_str());
    if (recorder) {
        // A run that ended before any frame or input still gets its header here.
        if (!headerWritten) afterFrame(-1);
        // A recording that cannot be completed turns exit code 0 into 1; a code that already
        // reports a failure is kept.
        if (!recorder->finish(application ? application->getFrameNumber() : framesRun) && code == 0) code = 1;
    }
    // Mismatched dialog answers are logged but leave the exit code alone.
    if (replayer && replayer->mismatches() > 0 && code == 0)
        tern::log("Replay \"%s\" went its own way (%d dialog answers did not match)", commandLine.replayPath.c_str(),
                  replayer->mismatches());
    std::fflush(output);
    if (!scratchDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratchDir, ec);
        // Cleared so that the destructor does not remove it again.
        scratchDir.clear();
    }
    return code;
}
