// A replay file played into the game: whatever a recording that reads holds (touches anywhere
// the format allows, crowds of fingers, keys, the wheel, the window resized, sent to the
// background, dialogs answered), playing its first frames on the real screens never crashes,
// and the game's state stays within its bounds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/AppDelegate.h"
#include "app/GameManager.h"
#include "input/InputRecording.h"
#include "input/InputReplayer.h"
#include "playfield/MainScene.h"
#include "replay/GameDigest.h"
#include "replay/Session.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"

namespace {

// Frames played of each recording, and the largest window it may ask for: drawing is in
// software, and a fuzzer wants many inputs a second.
constexpr long MAX_FRAMES = 240;
constexpr int MAX_SIDE = 1280;

bool smallWindows(const tern::InputRecording& recording) {
    if (recording.windowWidth > MAX_SIDE || recording.windowHeight > MAX_SIDE) return false;
    return std::none_of(recording.inputs.begin(), recording.inputs.end(), [](const tern::RecordedInput& input) {
        return input.event.kind == tern::InputEvent::Kind::WindowSize &&
               (input.event.width > MAX_SIDE || input.event.height > MAX_SIDE);
    });
}

// The way the program starts a replay: the title screen, or a level over level selection.
void startAt(long level) {
    tern::Director* director = tern::Director::getInstance();
    if (level <= 0) {
        director->runWithScene(WelcomScene::create());
        return;
    }
    LevelScene* selection = LevelScene::create();
    director->runWithScene(selection);
    GameManager::getInstance()->selectCurrentLevel(static_cast<int>(level));
    GameManager::getInstance()->setLevelScene(selection);
    director->pushScene(MainScene::create());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tern::InputRecording::Expect game;
    game.designWidth = static_cast<int>(AppDelegate::kDesignWidth);
    game.designHeight = static_cast<int>(AppDelegate::kDesignHeight);
    game.maxLevel = GameManager::kMaxLevel;
    tern::InputRecording recording;
    std::string error;
    if (!recording.parse(text, &error, game) || !smallWindows(recording)) return 0;

    fuzz_support::setUpFiles();
    static bool ready = [] {
        const tern::RunOptions options = AppDelegate::runOptions();
        tern::TestDriver::setDesign(options.title, options.designWidth, options.designHeight);
        return tern::TestDriver::setUpHeadless();
    }();
    if (!ready) std::abort();
    // Inputs reach the game through the application, as in the program: window sizes, the
    // background and the focus included.
    static AppDelegate* app = new AppDelegate([] { return static_cast<tern::Scene*>(nullptr); });
    (void)app;

    tern::TestDriver::reset();
    tern::TestDriver::setUpHeadless(recording.windowWidth, recording.windowHeight);
    tern::UserDefault::destroyInstance();
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    for (const auto& [key, value] : recording.settings) settings->setStringForKey(key, value);
    GameManager::getInstance()->reloadForTesting();
    Session::setRandomState(recording.randomState);
    startAt(recording.startLevel);

    tern::InputReplayer replayer(recording);
    long frame = 0;
    tern::Dialog::setAnswerHook([&replayer, &frame](const std::string&, const std::string&) {
        bool yes = false;
        return replayer.dialogAnswer(frame, &yes) && yes;
    });
    tern::Director* director = tern::Director::getInstance();
    std::vector<tern::InputEvent> events;
    const long frames = std::min(recording.endFrame, MAX_FRAMES);
    for (; frame < frames && !director->isEndRequested(); ++frame) {
        events.clear();
        replayer.eventsForFrame(frame, &events);
        for (const tern::InputEvent& event : events) tern::TestDriver::deliver(event);
        tern::TestDriver::runFrames(1);
        (void)GameDigest::ofRunningGame();
    }
    tern::Dialog::setAnswerHook(nullptr);
    director->resetEndRequest();

    const int highest = GameManager::getInstance()->getHighestLevel();
    if (highest < 1 || highest > GameManager::kMaxLevel) std::abort();
    tern::TestDriver::reset();
    tern::UserDefault::finishPendingSaves();
    tern::UserDefault::destroyInstance();
    return 0;
}
