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

namespace {

constexpr const char* kBestLevelKey = "bestlevel";
constexpr const char* kFirstRunKey = "runatfirsttime";

}  // namespace

Session::Session() = default;

Session::~Session() {
    // finish() normally does this; a run cut short by an exception still leaves no scratch.
    if (!scratchDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratchDir_, ec);
    }
}

uint64_t Session::randomState() {
    // seed48 hands back the state it replaces; putting it straight back leaves the stream as it was.
    unsigned short probe[3] = {0, 0, 0};
    unsigned short* old = seed48(probe);
    unsigned short state[3] = {old[0], old[1], old[2]};
    seed48(state);
    return static_cast<uint64_t>(state[0]) | static_cast<uint64_t>(state[1]) << 16 |
           static_cast<uint64_t>(state[2]) << 32;
}

void Session::setRandomState(uint64_t value) {
    unsigned short state[3] = {static_cast<unsigned short>(value & 0xffff),
                               static_cast<unsigned short>((value >> 16) & 0xffff),
                               static_cast<unsigned short>((value >> 32) & 0xffff)};
    seed48(state);
}

bool Session::prepare(const SessionOptions& options, std::string* error) {
    options_ = options;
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
    if (!recording_.load(options.replayPath, error, expect)) return false;
    if (recording_.cutShort)
        notice_ = options.replayPath + ": cut short (the recording has no end line): playing the " +
                  std::to_string(recording_.endFrame) + " frames up to its last input";
    replaying_ = true;
    return true;
}

std::string Session::dataDirectory(std::string* error) {
    if (!dataDir_.empty()) return dataDir_;
    if (!options_.dataDir.empty()) {
        dataDir_ = options_.dataDir;
    } else if (replaying_ || options_.bot) {
        // Never the player's own progress: a directory of this run's own, removed at the end.
        scratchDir_ = dataDir_ = ScratchDirectory::make(ScratchDirectory::temporaryFolder(), error);
    }
    return dataDir_;
}

int Session::startLevel() const {
    if (replaying_) return static_cast<int>(recording_.startLevel);
    if (options_.bot && options_.level <= 0) return 1;
    return options_.level;
}

void Session::windowSize(int* width, int* height) const {
    *width = replaying_ ? recording_.windowWidth : 0;
    *height = replaying_ ? recording_.windowHeight : 0;
}

bool Session::attach(tern::Application* app, std::string* error) {
    app_ = app;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    if (replaying_) {
        for (const auto& [key, value] : recording_.settings) settings->setStringForKey(key, value);
        setRandomState(recording_.randomState);
        replayer_ = std::make_unique<tern::InputReplayer>(recording_);
        app->setInputSource(replayer_.get());
        tern::InputReplayer* replayer = replayer_.get();
        tern::Dialog::setAnswerHook([replayer, app](const std::string&, const std::string&) {
            bool yes = false;
            return replayer->dialogAnswer(app->getFrameNumber(), &yes) && yes;
        });
        if (recording_.gameVersion != QUILLANE_VERSION)
            tern::log("Replay \"%s\" was recorded by version %s; this is %s", options_.replayPath.c_str(),
                      recording_.gameVersion.c_str(), QUILLANE_VERSION);
    }

    if (options_.bot) {
        const int first = startLevel();
        const int levels = std::max(1, options_.levels);
        if (!scratchDir_.empty()) {
            // A fresh player on a scratch directory: every level the run plays is open, so that
            // a lost level can still be followed by the next, and no first-run guide.
            const int open = std::min(GameManager::kMaxLevel, first + levels - 1);
            if (settings->getIntegerForKey(kBestLevelKey, 1) < open) settings->setIntegerForKey(kBestLevelKey, open);
            settings->setBoolForKey(kFirstRunKey, false);
        }
        // The same way a replay restores the stream, so a --record of this run replays it.
        if (options_.randomState >= 0) setRandomState(static_cast<uint64_t>(options_.randomState));
        bot_ = std::make_unique<Bot>(levels);
        FILE* out = out_;
        bot_->setResultCallback([out](const Bot::Result& result) {
            std::fprintf(out, "%s\n", result.line().c_str());
            std::fflush(out);
            tern::log("Bot: level %d took %.3f s of planning, %d cuts closed early", result.level,
                      result.planningSeconds, result.escapes);
        });
        app->setInputSource(bot_.get());
    }

    if (!options_.recordPath.empty()) {
        start_.gameVersion = QUILLANE_VERSION;
        start_.startLevel = startLevel();
        start_.designWidth = static_cast<int>(AppDelegate::kDesignWidth);
        start_.designHeight = static_cast<int>(AppDelegate::kDesignHeight);
        start_.randomState = randomState();
        start_.settings = settings->getAllValues();
        recorder_ = std::make_unique<tern::InputRecorder>();
        // The window's size is known once it is open; the header waits for it (see below), so
        // the file is made now only to find out early that it can be written.
        if (!recorder_->open(options_.recordPath, start_, error)) return false;
        headerWritten_ = false;
        tern::InputRecorder* recorder = recorder_.get();
        app->setInputObserver([this, recorder, app](const tern::InputEvent& event) {
            if (!headerWritten_) afterFrame(-1);
            recorder->record(app->getFrameNumber(), event);
        });
        tern::Dialog::setAnswerHook([recorder, app, this](const std::string& title, const std::string& message) {
            const bool yes = tern::Dialog::ask(title, message);
            if (!headerWritten_) afterFrame(-1);
            recorder->record(app->getFrameNumber(), tern::InputEvent::dialogAnswer(yes));
            return yes;
        });
    }

    app->setFrameObserver([this](long frame) { afterFrame(frame); });
    return true;
}

void Session::afterFrame(long frame) {
    if (recorder_ && !headerWritten_) {
        // Rewritten now that the window is open, before the first input or after the first frame.
        tern::GLView* view = tern::Director::getInstance()->getOpenGLView();
        const tern::Size size = view ? view->getFrameSize() : tern::Size(start_.designWidth, start_.designHeight);
        start_.windowWidth = std::max(1, static_cast<int>(size.width));
        start_.windowHeight = std::max(1, static_cast<int>(size.height));
        std::string ignored;
        recorder_->open(options_.recordPath, start_, &ignored);
        headerWritten_ = true;
    }
    if (frame < 0) return;
    framesRun_ = frame + 1;
    if (recorder_) recorder_->frameDone(frame + 1);
    if (options_.digest) {
        lastDigest_ = GameDigest::ofRunningGame();
        if (framesRun_ % kDigestEvery == 0)
            std::fprintf(out_, "%ld %s\n", framesRun_, GameDigest::hex(lastDigest_).c_str());
    }
}

int Session::finish(int runCode) {
    int code = runCode;
    if (app_) {
        app_->setInputSource(nullptr);
        app_->setInputObserver(nullptr);
        app_->setFrameObserver(nullptr);
    }
    if (replayer_ || recorder_) tern::Dialog::setAnswerHook(nullptr);
    if (options_.digest) std::fprintf(out_, "end %ld %s\n", framesRun_, GameDigest::hex(lastDigest_).c_str());
    if (recorder_) {
        if (!headerWritten_) afterFrame(-1);
        if (!recorder_->finish(app_ ? app_->getFrameNumber() : framesRun_) && code == 0) code = 1;
    }
    if (replayer_ && replayer_->mismatches() > 0 && code == 0)
        tern::log("Replay \"%s\" went its own way (%d dialog answers did not match)", options_.replayPath.c_str(),
                  replayer_->mismatches());
    std::fflush(out_);
    if (!scratchDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratchDir_, ec);
        scratchDir_.clear();
    }
    return code;
}
