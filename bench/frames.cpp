// Frame times of scripted play, headless: the title and its tutorial, level selection, and
// levels of every round played with swipes (cuts, wins, losses, replays, the next level, back
// to the list). glFinish closes every frame, so a software rasteriser's work counts where it is
// done. Prints, per kind of frame, the percentiles of the whole frame and of its logic (input,
// scene changes, updates, actions, physics), how many frames missed 8.3 and 16.7 ms, and the
// heap allocations a frame makes on the main thread (the game's and the GL driver's).
//
// With --bot, levels of several rounds are played after that by the built-in player, through
// the application's input path as a person's touches go, to their end: the frames of real play.
// The bot is asked for each frame's input before the frame's clock starts, so its planning (the
// player's thinking) is in neither the whole frame nor the logic; it is reported on its own.
// --bot-only plays the bot's levels without the scripted ones. The last two columns say how much
// of the screen a kind of frame drew on average and how many of its frames drew nothing at all;
// --full-frames draws every frame whole, as before frames drew only what changed.
//
//   taskset -c 7 build/bench/bench_frames [--bot | --bot-only] [--bot-frames N] [--csv FILE] [--data-dir DIR]
//   [--full-frames] [--verbose]
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <chipmunk/chipmunk.h>

#include "FrameTimes.h"
#include "MallocCount.h"
#include "PlayfieldTestAccess.h"
#include "app/AppDelegate.h"
#include "app/GameManager.h"
#include "bot/Bot.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "playfield/PlayfieldTypes.h"
#include "screens/GameOverLayer.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"
#include "tern.h"

using namespace tern;

namespace {

using Clock = std::chrono::steady_clock;

enum Kind { TITLE, SELECTION, TRANSITION, LEVEL_START, PLAY, CUT, FADE, WIN, LOSS, OVERLAY, REPLAY, KIND_COUNT };
const char* const kKindNames[KIND_COUNT] = {"title", "selection", "transition", "level start", "play",  "cut",
                                            "fade",  "win",       "loss",       "overlay",     "replay"};

struct Sample {
    double whole = 0, logic = 0;  // milliseconds
    long allocations = 0;         // on the main thread, game and GL driver alike
    double redrawn = 0;           // share of the framebuffer drawn (0 when nothing was)
    Kind kind = PLAY;
    bool bot = false;  // a frame of the bot-driven part
};

std::vector<Sample> g_samples;
// Set by the script for the next frame only (a replay, say); otherwise the frame's kind is read
// from what the frame did.
int g_forcedKind = -1;
// Set while the bot plays: the frames are tagged as the bot part's.
bool g_botPart = false;
// How long the bot took to give each frame's input (milliseconds), outside the frames' figures.
std::vector<double> g_planning;
std::vector<Bot::Result> g_botResults;

MainGameLayer* currentLayer() {
    auto* scene = dynamic_cast<MainScene*>(Director::getInstance()->getRunningScene());
    return scene ? scene->getGameLayer() : nullptr;
}

struct LayerState {
    MainGameLayer* layer = nullptr;
    float left = 0;
    int flying = 0;
    bool stopped = false;
};

LayerState readState() {
    LayerState s;
    s.layer = currentLayer();
    if (s.layer) {
        s.left = s.layer->leftPercent();
        s.flying = s.layer->view().cutOffPieces().count();
        s.stopped = s.layer->gameStopped();
    }
    return s;
}

int g_framesInLevel = 0;
bool g_verbose = false;

template <class... Args>
void trace(const char* format, Args... args) {
    if (!g_verbose) return;
    std::fprintf(stderr, "[%zu] ", g_samples.size());
    std::fprintf(stderr, format, args...);
    std::fputc('\n', stderr);
}

Kind classify(const LayerState& before, const LayerState& after) {
    Scene* running = Director::getInstance()->getRunningScene();
    if (dynamic_cast<TransitionFade*>(running)) return TRANSITION;
    if (dynamic_cast<WelcomScene*>(running)) return TITLE;
    if (dynamic_cast<LevelScene*>(running)) return SELECTION;
    if (!after.layer) return PLAY;
    if (after.layer != before.layer) g_framesInLevel = 0;
    ++g_framesInLevel;
    if (!before.stopped && after.stopped) return after.layer->view().won() ? WIN : LOSS;
    if (after.left != before.left && after.layer == before.layer) return CUT;
    if (g_framesInLevel <= 2) return LEVEL_START;
    if (after.flying > 0) return FADE;
    if (after.stopped) return OVERLAY;
    return PLAY;
}

/// One frame: the input for it, the director's frame, glFinish.
void frame(const std::function<void()>& input = {}) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const LayerState before = readState();
    const Clock::time_point start = Clock::now();
    long allocations = 0;
    Clock::time_point inputDone, end;
    {
        const MallocCount count;
        if (input) input();
        inputDone = Clock::now();
        Director::getInstance()->mainLoop();
        glFinish();
        end = Clock::now();
        allocations = count.sinceStart();
    }
    Sample s;
    s.allocations = allocations;
    s.redrawn = Director::getInstance()->getLastRedrawnShare();
    s.whole = std::chrono::duration<double, std::milli>(end - start).count();
    s.logic = std::chrono::duration<double, std::milli>(inputDone - start).count() +
              Director::getInstance()->getLastFrameTimes().logic * 1000.0;
    s.kind = g_forcedKind >= 0 ? static_cast<Kind>(g_forcedKind) : classify(before, readState());
    s.bot = g_botPart;
    if (g_forcedKind >= 0) g_framesInLevel = 1;
    g_forcedKind = -1;
    g_samples.push_back(s);
}

void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

bool runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        frame();
    }
    return done();
}

template <class T>
bool sceneIs() {
    return dynamic_cast<T*>(Director::getInstance()->getRunningScene()) != nullptr;
}

// --- the player ----------------------------------------------------------------------------

/// A finger swipe from the middle of the screen, over two frames, lifted on the third.
void swipe(Vec2 delta) {
    const Vec2 from(320, 500);
    frame([&] {
        TestDriver::touchBegan(from);
        TestDriver::touchMoved(from + delta * 0.5f);
    });
    frame([&] { TestDriver::touchMoved(from + delta); });
    frame([&] { TestDriver::touchEnded(from + delta); });
}

void swipeDirection(int code) {
    const float d = 80;
    swipe(code == 1 ? Vec2(d, 0) : code == 2 ? Vec2(-d, 0) : code == 4 ? Vec2(0, d) : Vec2(0, -d));
}

std::vector<PhysicsSprite*> ballsOf(MainGameLayer* layer) { return PlayfieldTestAccess::everyBall(*layer); }

/// Puts the balls, still, in the top right corner of the field, where no cut below goes.
void parkBalls(MainGameLayer* layer) {
    const float top = Director::getInstance()->getVisibleSize().height - 32;
    int i = 0;
    for (PhysicsSprite* ball : ballsOf(layer)) {
        const int row = i / 2;  // two balls a row
        ball->setPosition(Vec2(575 - 20 * (i % 2), top - 40 - 40 * row));
        cpBodySetVelocity(ball->getCPBody(), cpvzero);
        cpBodySetAngularVelocity(ball->getCPBody(), 0);
        ++i;
    }
}

float runnerX(MainGameLayer* layer) { return layer->view().runnerPosition().x; }
float runnerY(MainGameLayer* layer) { return layer->view().runnerPosition().y; }
bool runnerStill(MainGameLayer* layer) {
    const cpVect v = layer->view().runnerVelocity();
    return v.x == 0 && v.y == 0;
}

/// Runs along the wall or border it stands on to x, then cuts straight across the field (up
/// from the bottom, down from the top). With a loss asked for, a ball is dropped on the band
/// behind the runner half way across.
void cutAt(MainGameLayer* layer, float x, bool upwards, bool loseOnIt) {
    if (layer->gameStopped()) return;
    trace("cut at %.0f from (%.0f, %.0f), left %.1f %%", x, runnerX(layer), runnerY(layer), layer->leftPercent());
    swipeDirection(x > runnerX(layer) ? 1 : 2);
    runUntil([&] { return layer->gameStopped() || std::fabs(runnerX(layer) - x) < 10; }, 120);
    if (layer->gameStopped()) return;
    swipeDirection(upwards ? 4 : 8);
    const float middle = Director::getInstance()->getVisibleSize().height / 2;
    if (loseOnIt) {
        runUntil([&] { return layer->gameStopped() || (upwards ? runnerY(layer) > middle : runnerY(layer) < middle); },
                 200);
        if (layer->gameStopped()) return;
        const std::vector<PhysicsSprite*> balls = ballsOf(layer);
        if (!balls.empty()) {
            frame([&] {
                PhysicsSprite* ball = balls.front();
                ball->setPosition(Vec2(runnerX(layer), runnerY(layer) + (upwards ? -120 : 120)));
                cpBodySetVelocity(ball->getCPBody(), cpv(0, upwards ? 200 : -200));
            });
        }
        runUntil([&] { return layer->gameStopped(); }, 120);
        return;
    }
    runUntil([&] { return layer->gameStopped() || (!layer->view().cutting() && runnerStill(layer)); }, 240);
}

/// Plays the level on screen: a second of free play, then three cuts, the last winning it or,
/// with lose set, ending it on a ball.
void playLevel(bool lose) {
    MainGameLayer* layer = currentLayer();
    if (!layer) return;
    frames(60);
    if (layer->gameStopped()) return;
    frame([&] { parkBalls(layer); });
    runUntil([&] { return layer->gameStopped() || runnerStill(layer); }, 150);
    cutAt(layer, 130, true, false);
    cutAt(layer, 290, false, false);
    cutAt(layer, 490, true, lose);
}

void waitForLevel() {
    runUntil([] { return currentLayer() != nullptr; }, 120);
    frames(1);
}

void startLevelFromSelection(int level) {
    auto* selection = dynamic_cast<LevelScene*>(Director::getInstance()->getRunningScene());
    if (!selection) return;
    Node* item = selection->getLevelMenu() ? selection->getLevelMenu()->getChildByTag(level) : nullptr;
    if (!item) {
        std::fprintf(stderr, "bench_frames: no item for level %d in the list\n", level);
        return;
    }
    frame([&] { selection->Menu_Handler(item); });
    waitForLevel();
}

GameOverLayer* overlayOf(MainGameLayer* layer) {
    return layer ? static_cast<GameOverLayer*>(layer->getChildByTag(PlayfieldTag::ResultOverlay)) : nullptr;
}

void quitLevel() {
    MainGameLayer* layer = currentLayer();
    if (!layer) return;
    // A level still under way (the bot ran out of time on it) would ask first; it is left as
    // the pause overlay's quit leaves it.
    frame([&] {
        if (layer->gameStopped())
            layer->menuQuitCallback(nullptr);
        else
            layer->leaveLevel();
    });
    runUntil([] { return sceneIs<LevelScene>(); }, 120);
    frames(20);
}

/// One level from the list: lose it and replay it, or win it (and maybe play on to the next).
void playFromSelection(int level, bool loseFirst, bool thenNext) {
    trace("level %d", level);
    startLevelFromSelection(level);
    playLevel(loseFirst);
    MainGameLayer* layer = currentLayer();
    if (!layer) return;
    frames(90);
    if (loseFirst || !layer->view().won()) {
        if (GameOverLayer* overlay = overlayOf(layer)) {
            g_forcedKind = REPLAY;
            frame([&] { overlay->onReplayMenu(nullptr); });
            frames(1);
            playLevel(false);
            frames(90);
        }
    }
    if (thenNext && layer->view().won()) {
        if (GameOverLayer* overlay = overlayOf(layer)) {
            frame([&] { overlay->onNextMenu(nullptr); });
            runUntil([&] { return currentLayer() != nullptr && currentLayer() != layer; }, 120);
            frames(1);
            playLevel(true);
            frames(60);
        }
    }
    if (MainGameLayer* last = currentLayer())
        trace("level %d ends: %s, left %.1f %%", GameManager::getInstance()->getLevel(),
              !last->gameStopped() ? "still playing"
              : last->view().won() ? "won"
                                   : "lost",
              last->leftPercent());
    quitLevel();
}

// --- the bot ---------------------------------------------------------------------------

/// Levels from the list played by the built-in player: `levels` in a row from `first` (it taps
/// the result's next button between them), each to its end or to `frameLimit` frames.
void playByBot(int first, int levels, long frameLimit) {
    trace("bot from level %d, %d levels", first, levels);
    startLevelFromSelection(first);
    if (!currentLayer()) return;
    Bot bot(levels, frameLimit);
    bot.setResultCallback([](const Bot::Result& result) {
        trace("bot: %s", result.line().c_str());
        g_botResults.push_back(result);
    });
    Application* app = Application::getInstance();
    std::vector<InputEvent> events;
    // Far beyond any run's end: the bot ends a level at its frame limit, so this only guards
    // against a run that would never end.
    const long guard = (frameLimit + 1000) * levels;
    for (long n = 0; n < guard; ++n) {
        // The player's turn, off the frame's clock and its allocation count, as the game's
        // own loop asks its input source before it runs the frame.
        events.clear();
        const Clock::time_point asked = Clock::now();
        bot.eventsForFrame(n, &events);
        g_planning.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
        if (bot.endFrame() >= 0 && n >= bot.endFrame()) break;
        // The game's turn: the touches go in through the application, then the frame runs.
        frame([&] {
            for (const InputEvent& e : events) app->dispatchInput(e);
        });
    }
    if (!bot.finished()) std::fprintf(stderr, "bench_frames: the bot's run from level %d did not end\n", first);
    quitLevel();
}

// --- report --------------------------------------------------------------------------------

using bench_support::loadAverage;
using bench_support::percentile;

void printRow(const char* name, const std::vector<Sample>& samples) {
    std::vector<double> whole, logic, allocations;
    int over8 = 0, over16 = 0, still = 0;
    double redrawn = 0;
    for (const Sample& s : samples) {
        redrawn += s.redrawn;
        still += s.redrawn == 0;
        whole.push_back(s.whole);
        logic.push_back(s.logic);
        allocations.push_back(static_cast<double>(s.allocations));
        over8 += s.whole > 8.3;
        over16 += s.whole > 16.7;
    }
    std::printf(
        "| %-11s | %6zu | %5.2f | %5.2f | %5.2f | %5.2f | %5.2f | %5.2f | %5.2f | %5.2f | %5d | %5d | %5.0f | %5.0f "
        "| %5.1f | %5.1f |\n",
        name, samples.size(), percentile(whole, 50), percentile(whole, 90), percentile(whole, 99),
        percentile(whole, 100), percentile(logic, 50), percentile(logic, 90), percentile(logic, 99),
        percentile(logic, 100), over8, over16, percentile(allocations, 50), percentile(allocations, 100),
        samples.empty() ? 0.0 : 100.0 * redrawn / static_cast<double>(samples.size()),
        samples.empty() ? 0.0 : 100.0 * still / static_cast<double>(samples.size()));
}

double g_loadAtStart = -1;

void report(bool botPart) {
    if (g_loadAtStart >= 0 && !botPart)
        std::printf("load average %.1f at the start, %.1f at the end\n\n", g_loadAtStart, loadAverage());
    std::printf(
        "| kind        | frames | whole p50 | p90 | p99 | max | logic p50 | p90 | p99 | max | >8.3 ms | >16.7 ms | "
        "mallocs p50 | max | redrawn %% | still %% |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int k = 0; k < KIND_COUNT; ++k) {
        std::vector<Sample> of;
        for (const Sample& s : g_samples)
            if (s.kind == k && s.bot == botPart) of.push_back(s);
        if (!of.empty()) printRow(kKindNames[k], of);
    }
    std::vector<Sample> all;
    for (const Sample& s : g_samples)
        if (s.bot == botPart) all.push_back(s);
    printRow("all", all);
}

/// The bot's levels and its planning time, which the frames above leave out.
void reportBot() {
    for (const Bot::Result& result : g_botResults) std::printf("%s\n", result.line().c_str());
    double total = 0;
    std::vector<double> plans;  // the frames it thought on, not only read the level
    for (double t : g_planning) {
        total += t;
        if (t > 0.1) plans.push_back(t);
    }
    std::printf(
        "bot planning, not in the frames above: %.1f s over %zu frames; %zu frames over 0.1 ms: p50 %.2f, p90 %.2f, "
        "max %.1f ms\n",
        total / 1000.0, g_planning.size(), plans.size(), percentile(plans, 50), percentile(plans, 90),
        percentile(plans, 100));
}

void writeCsv(const char* path) {
    FILE* out = std::fopen(path, "w");
    if (!out) {
        std::fprintf(stderr, "bench_frames: cannot write %s\n", path);
        return;
    }
    std::fprintf(out, "frame,kind,whole_ms,logic_ms,mallocs,part,redrawn\n");
    for (size_t i = 0; i < g_samples.size(); ++i)
        std::fprintf(out, "%zu,%s,%.4f,%.4f,%ld,%s,%.4f\n", i, kKindNames[g_samples[i].kind], g_samples[i].whole,
                     g_samples[i].logic, g_samples[i].allocations, g_samples[i].bot ? "bot" : "scripted",
                     g_samples[i].redrawn);
    std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
    const char* csv = nullptr;
    // Where progress is saved: a memory file system (/dev/shm) takes the disk out of the figures.
    std::string dataParent = "/tmp";
    bool scripted = true, byBot = false, fullFrames = false;
    long botFrames = 60L * 60;  // a minute of play a level at most
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bot") == 0) {
            byBot = true;
        } else if (std::strcmp(argv[i], "--bot-only") == 0) {
            byBot = true;
            scripted = false;
        } else if (std::strcmp(argv[i], "--bot-frames") == 0 && i + 1 < argc) {
            botFrames = std::strtol(argv[++i], nullptr, 10);
            if (botFrames <= 0) botFrames = 60L * 60;
        } else if (std::strcmp(argv[i], "--csv") == 0 && i + 1 < argc) {
            csv = argv[++i];
        } else if (std::strcmp(argv[i], "--full-frames") == 0) {
            fullFrames = true;
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            g_verbose = true;
        } else if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
            dataParent = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: bench_frames [--bot | --bot-only] [--bot-frames N] [--csv FILE] [--data-dir DIR] "
                         "[--full-frames] [--verbose]\n");
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string dataTemplate = dataParent + "/quillane-bench-XXXXXX";
    std::vector<char> dataDir(dataTemplate.begin(), dataTemplate.end());
    dataDir.push_back('\0');
    if (!mkdtemp(dataDir.data())) {
        std::fprintf(stderr, "bench_frames: cannot make a directory in %s\n", dataParent.c_str());
        return 1;
    }
    FileUtils::getInstance()->setWritablePath(dataDir.data());
    FileUtils::getInstance()->addSearchPath(QUILLANE_ASSET_DIR);
    setLogToStderr(false);
    if (!TestDriver::setUpHeadless()) {
        std::fprintf(stderr, "bench_frames: no headless GL\n");
        return 1;
    }
    Director::getInstance()->getRenderer()->setFullFrames(fullFrames);
    srand48(12);
    // Every level of the list open, as for a player well into the game.
    UserDefault* settings = UserDefault::getInstance();
    settings->setIntegerForKey("bestlevel", 60);
    settings->setBoolForKey("runatfirsttime", false);
    settings->flush();
    GameManager::getInstance()->loadConfig();

    // The game's own start-up (texture format, scale, frame rate), opening on the title.
    AppDelegate app([] { return WelcomScene::create(); });
    if (!app.applicationDidFinishLaunching()) return 1;

    g_loadAtStart = loadAverage();
    frames(240);
    auto* title = dynamic_cast<WelcomScene*>(Director::getInstance()->getRunningScene());
    if (title) frame([&] { title->onNextMenu(nullptr); });
    runUntil([] { return sceneIs<LevelScene>(); }, 240);
    frames(30);

    // Ten rounds; wins, losses with a replay, and wins carried on to the next level.
    const std::array<int, 10> levels = {1, 8, 15, 22, 29, 36, 43, 50, 57, 60};
    if (scripted)
        for (size_t i = 0; i < levels.size(); ++i) playFromSelection(levels[i], i % 3 == 1, i % 3 == 2);

    // Real play: two levels in a row in each of several rounds (the second reached with the
    // result's next button; 30 to 31 crosses a round), each to its end or --bot-frames frames.
    if (byBot) {
        g_botPart = true;
        for (int first : {2, 17, 30, 44, 59}) playByBot(first, 2, botFrames);
        g_botPart = false;
    }

    // Back to the title.
    if (auto* selection = dynamic_cast<LevelScene*>(Director::getInstance()->getRunningScene()))
        frame([&] { selection->onQuitButton(nullptr); });
    runUntil([] { return sceneIs<WelcomScene>(); }, 120);
    frames(60);

    if (scripted) {
        if (byBot) std::printf("scripted session\n");
        report(false);
    }
    if (byBot) {
        std::printf("%slevels played by the bot\n", scripted ? "\n" : "");
        report(true);
        reportBot();
    }
    if (csv) writeCsv(csv);
    Director::getInstance()->popToRootAndClear();
    AutoreleasePool::getInstance()->clear();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir.data(), ignored);
    return 0;
}
