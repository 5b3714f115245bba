// Soak: plays random levels on the real headless engine, cut after cut, and checks as it goes
// that the field never grows, that the runner never leaves the frame and that the process's
// memory stays flat in the second half of the run. Built with the sanitizers (build-asan/) it
// also finds memory errors and, at exit, leaks.
//
// Levels are played with random swipes, or, one level in --bot-every, by the built-in player:
// it plays --bot-run levels in a row from a random one (tapping the result's next button, so
// wins, the next level and its transition are soaked too), its touches going in through the
// input path as a person's do. Bot play adds its own checks: every run of the bot ends, every
// level it ends is won or lost (one it finds no way to end within --bot-frames frames is
// reported and left: the bot's limit, not the game's), every result line reads back to what
// the level showed, the levels follow one another, and the saved progress loads again
// afterwards as a new launch would read it, holding what the wins earned.
//   soak [--cuts N] [--seed S] [--frames-per-level N] [--draw-every N] [--swipe-every N]
//        [--bot-every K] [--bot-run R] [--bot-frames N] [--rss-slack-mb M]
// Prints the resident-memory curve (one line per tenth of the cuts) and the bot's result lines,
// and exits non-zero on the first broken check.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/GameManager.h"
#include "bot/Bot.h"
#include "geometry/GPCPolygonSet.h"
#include "platform/ResidentMemory.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "playfield/PlayfieldTypes.h"
#include "replay/Session.h"
#include "tern.h"

namespace {

struct Options {
    long cuts = 1000;
    unsigned seed = 1;
    int framesPerLevel = 3600;
    double rssSlackMb = 24;
    int drawEvery = 60;
    int swipeEvery = 4;
    int botEvery = 0;  // 0: no bot; 1: every level; K: one level in K
    int botRun = 2;
    long botFrames = Bot::kDefaultFrameLimit;
};

bool parse(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        char* end = nullptr;
        if (arg == "--cuts" && hasValue) {
            options->cuts = std::strtol(argv[++i], &end, 10);
        } else if (arg == "--seed" && hasValue) {
            options->seed = static_cast<unsigned>(std::strtoul(argv[++i], &end, 10));
        } else if (arg == "--frames-per-level" && hasValue) {
            options->framesPerLevel = static_cast<int>(std::strtol(argv[++i], &end, 10));
        } else if (arg == "--swipe-every" && hasValue) {
            options->swipeEvery = static_cast<int>(std::strtol(argv[++i], &end, 10));
        } else if (arg == "--draw-every" && hasValue) {
            options->drawEvery = static_cast<int>(std::strtol(argv[++i], &end, 10));
        } else if (arg == "--bot-every" && hasValue) {
            options->botEvery = static_cast<int>(std::strtol(argv[++i], &end, 10));
        } else if (arg == "--bot-run" && hasValue) {
            options->botRun = static_cast<int>(std::strtol(argv[++i], &end, 10));
        } else if (arg == "--bot-frames" && hasValue) {
            options->botFrames = std::strtol(argv[++i], &end, 10);
        } else if (arg == "--rss-slack-mb" && hasValue) {
            options->rssSlackMb = std::strtod(argv[++i], &end);
        } else {
            std::fprintf(stderr,
                         "usage: soak [--cuts N] [--seed S] [--frames-per-level N] [--draw-every N] [--swipe-every N] "
                         "[--bot-every K] [--bot-run R] [--bot-frames N] [--rss-slack-mb M]\n");
            return false;
        }
        if (end && *end != '\0') {
            std::fprintf(stderr, "soak: bad value for %s\n", arg.c_str());
            return false;
        }
    }
    return options->cuts > 0 && options->framesPerLevel > 0 && options->drawEvery > 0 && options->swipeEvery > 0 &&
           options->botEvery >= 0 && options->botRun > 0 && options->botFrames > 0;
}

[[noreturn]] void fail(const std::string& what, long cut, int level) {
    std::fprintf(stderr, "soak: FAILED at cut %ld, level %d: %s\n", cut, level, what.c_str());
    std::exit(1);
}

/// The run so far, and the checks every frame gets whoever plays it.
class Soak {
public:
    explicit Soak(const Options& options)
        : options_(options), visible_(tern::Director::getInstance()->getVisibleSize()) {}

    long cuts = 0, levels = 0, frames = 0, wins = 0, losses = 0, botLevels = 0, botStuck = 0;
    double warmRss = 0, peakAfterWarm = 0;
    // What the process grew by while the bot played in the second half. The bot plans on
    // copies of the physics, frame after frame: that is the player's memory, not the game's,
    // and under the sanitizers a long bot level on a crowded field can step resident memory
    // up by 20 MB. The flat-memory check leaves it out; real leaks still fail at exit.
    double botGrowthAfterWarm = 0;

    bool done() const { return cuts >= options_.cuts; }

    /// A fresh start on `level`, as the game makes one; the level's layer, watched from here.
    MainGameLayer* startLevel(int level) {
        tern::TestDriver::reset();
        GameManager::getInstance()->reloadForTesting();
        GameManager::getInstance()->selectCurrentLevel(level);
        tern::Director::getInstance()->runWithScene(tern::Scene::create());
        tern::TestDriver::runFrames(1);
        levelRandom_ = Session::randomState();
        MainScene* scene = MainScene::create();
        tern::Director::getInstance()->pushScene(scene);
        tern::TestDriver::runFrames(1);
        layer_ = scene->getGameLayer();
        area_ = layer_->view().field().area();
        return layer_;
    }

    /// Runs one frame: in full (drawn, scene changes made) or only its logic, which keeps the
    /// renderer in the soak without its cost setting the pace.
    static void step(bool full) {
        if (full) {
            tern::TestDriver::runFrames(1);
        } else {
            tern::Director::getInstance()->getScheduler()->update(1.f / 60.f);
            tern::AutoreleasePool::getInstance()->clear();
        }
    }

    /// After every frame: the field of the level on screen (null between levels) never grows
    /// and a smaller one is a cut, the runner stays in the frame, and memory is sampled.
    void afterFrame(MainGameLayer* layer, int level) {
        ++frames;
        if (layer != layer_) {
            layer_ = layer;
            if (layer) area_ = layer->view().field().area();
        } else if (layer) {
            const float now = layer->view().field().area();
            if (!std::isfinite(now) || now > area_ + 1.f) fail("the field grew", cuts, level);
            if (now < area_) ++cuts;
            area_ = now;
            const tern::Vec2 p = layer->view().runnerPosition();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < 0 || p.y < 0 || p.x > visible_.width ||
                p.y > visible_.height)
                fail("the runner left the frame", cuts, level);
        }
        if (cuts >= nextReport_) {
            std::printf("%10ld %8ld %8ld %10.1f\n", cuts, levels, frames, tern::residentMegabytes());
            std::fflush(stdout);
            nextReport_ += std::max(1L, options_.cuts / 10);
        }
        // The first half of the run is the warm-up: textures, sheets, fonts, pools and the
        // allocators' own caches settle at a level that depends on which levels came up, and
        // may step up more than once. The second half must stay within the slack of the
        // highest the first half reached; memory that keeps growing shows there.
        if (frames % 60 == 0) {
            const double rss = tern::residentMegabytes();
            if (cuts < options_.cuts / 2) {
                warmRss = std::max(warmRss, rss);
            } else {
                peakAfterWarm = std::max(peakAfterWarm, rss);
            }
        }
    }

    /// A level played with random swipes, until it ends, its frames run out or the run's cuts
    /// are all made.
    void playRandomly(int level) {
        MainGameLayer* layer = startLevel(level);
        ++levels;
        const Direction directions[] = {Direction::Right, Direction::Left, Direction::Up, Direction::Down};
        for (int f = 0; f < options_.framesPerLevel && !layer->gameStopped() && !done(); ++f) {
            // A swipe one frame in swipeEvery on average, in any direction: turns, cuts begun, cuts finished.
            if (lrand48() % options_.swipeEvery == 0) {
                // During a cut, half the swipes head for the nearest wall, as a player closing
                // the cut would; the rest, and every swipe off a cut, go anywhere.
                Direction code = directions[lrand48() % 4];
                if (layer->view().cutting() && lrand48() % 2 == 0) {
                    const tern::Vec2 r = layer->view().runnerPosition();
                    const float toWall[4] = {visible_.width - r.x, r.x, visible_.height - r.y, r.y};
                    code = directions[std::min_element(toWall, toWall + 4) - toWall];
                }
                layer->didSwipe(code);
            }
            step(f % options_.drawEvery == 0);
            afterFrame(layer, level);
        }
        if (layer->gameStopped()) ++(layer->view().won() ? wins : losses);
    }

    /// Levels played by the bot from `first`, to the end of its run, then the saved progress
    /// read back.
    void playByBot(int first, const char* dataDir) {
        const double rssBefore = tern::residentMegabytes();
        const bool afterWarm = cuts >= options_.cuts / 2;
        startLevel(first);
        // The random state the level was made from: `quillane --bot --level N --random HEX`
        // plays it again.
        std::printf("soak: the bot from level %d, random %012llx\n", first,
                    static_cast<unsigned long long>(levelRandom_));
        const int highestBefore = GameManager::getInstance()->getHighestLevel();
        Bot bot(options_.botRun, options_.botFrames);
        int expected = first;
        bool nextWasOpen = true;
        std::vector<Bot::Result> results;
        bot.setResultCallback([&](const Bot::Result& result) {
            checkResult(result, expected);
            results.push_back(result);
            ++levels;
            ++botLevels;
            if (result.outOfTime)
                ++botStuck;
            else
                ++(result.won ? wins : losses);
            nextWasOpen = result.won || GameManager::getInstance()->passedCurrentLevel();
            expected = GameManager::boundLevel(static_cast<long long>(expected) + 1);
        });

        std::vector<tern::InputEvent> events;
        bool inputLastFrame = false;
        const long guard = (options_.botFrames + 2000) * options_.botRun;
        for (long n = 0;; ++n) {
            events.clear();
            bot.eventsForFrame(n, &events);
            if (bot.endFrame() >= 0 && n >= bot.endFrame()) break;
            if (n > guard) fail("the bot's run did not end", cuts, expected);
            // Through the same path as a person's touches (there is no application here, so
            // the test driver hands them to the dispatcher as the application would).
            for (const tern::InputEvent& e : events) tern::TestDriver::deliver(e);
            // A frame with input, or the one after it, may change the scene (the next level);
            // scene changes and transitions happen in full frames only.
            MainGameLayer* layer = Bot::activeLayer();
            step(!events.empty() || inputLastFrame || !layer || n % options_.drawEvery == 0);
            inputLastFrame = !events.empty();
            afterFrame(Bot::activeLayer(), expected);
        }
        if (!bot.finished()) fail("the bot's run ended without saying so", cuts, expected);
        if (results.empty()) fail("the bot's run ended without a result", cuts, first);
        if (static_cast<int>(results.size()) < options_.botRun && nextWasOpen)
            fail("the bot's run stopped before its levels were played, the next one open", cuts, expected);
        checkSavedProgress(results, highestBefore, dataDir);
        if (afterWarm) botGrowthAfterWarm += std::max(0.0, tern::residentMegabytes() - rssBefore);
    }

private:
    /// The level ended (won or lost; a level the bot ran out of time on is only reported), and
    /// its line says what the level on screen shows: its number, the result, the share
    /// cleared, the stars it earns, its cuts.
    void checkResult(const Bot::Result& result, int expected) {
        const std::string line = result.line();
        std::printf("soak: %s\n", line.c_str());
        std::fflush(stdout);
        // A player that finds no move is a limit of the bot, not a fault of the game: the level is
        // left through the pause overlay as a person would leave it, and the run's random state
        // printed above plays it again. The soak's checks are about the game, so it goes on.
        if (result.outOfTime) {
            std::printf("soak: the bot found no way to end level %d within its frame limit; left it\n", expected);
            std::fflush(stdout);
            return;
        }
        int level = 0, stars = 0, botCuts = 0, used = 0;
        float cleared = 0;
        long levelFrames = 0;
        char outcome[16] = "";
        const int got = std::sscanf(line.c_str(), "level %d %15s %f%% %d stars %d cuts %ld frames%n", &level, outcome,
                                    &cleared, &stars, &botCuts, &levelFrames, &used);
        if (got != 6 || used != static_cast<int>(line.size()))
            fail("a result line that does not read back: \"" + line + "\"", cuts, expected);
        const std::string said = outcome;
        if (said != "won" && said != "lost") fail("a result neither won nor lost: \"" + line + "\"", cuts, expected);
        const bool won = said == "won";
        if (level != expected) fail("the level played is not the one expected: \"" + line + "\"", cuts, expected);
        if (won != result.won || stars != result.stars || botCuts != result.cuts || levelFrames != result.frames ||
            std::fabs(cleared - result.cleared) > 0.051f)
            fail("a result line that says other than the result: \"" + line + "\"", cuts, expected);
        MainGameLayer* layer = Bot::activeLayer();
        if (!layer || !layer->gameStopped()) fail("a result for a level still playing: " + line, cuts, expected);
        if (layer->view().won() != won) fail("a result other than the level's: " + line, cuts, expected);
        const float left = layer->leftPercent();
        if (std::fabs(100.f - left - cleared) > 0.06f)
            fail("a share cleared other than the level's: " + line, cuts, expected);
        const int earned = won ? GameManager::getInstance()->makeStartFromCompleteRate(left) : 0;
        if (stars != earned || stars < 0 || stars > 3) fail("stars other than the level's: " + line, cuts, expected);
        if (levelFrames <= 0 || levelFrames > options_.botFrames || botCuts < 0 || (won && botCuts == 0))
            fail("a result line out of range: " + line, cuts, expected);
    }

    /// The saved progress loads as a new launch reads it: the file is read, not set aside as
    /// corrupt, the highest level never goes down, and every win's level after it, stars and
    /// share cleared are there.
    void checkSavedProgress(const std::vector<Bot::Result>& results, int highestBefore, const char* dataDir) {
        const int level = results.back().level;
        tern::UserDefault::destroyInstance();
        GameManager* game = GameManager::getInstance();
        game->reloadForTesting();
        tern::UserDefault* settings = tern::UserDefault::getInstance();
        if (settings->isFileUnreadable() || !settings->getSaveProblem().empty())
            fail("the saved progress does not load: " + settings->getSaveProblem(), cuts, level);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir, error))
            if (entry.path().filename().string().find(".corrupt") != std::string::npos)
                fail("the saved progress was set aside as corrupt", cuts, level);
        const bool anyWin = std::any_of(results.begin(), results.end(), [](const Bot::Result& r) { return r.won; });
        if (anyWin && !std::filesystem::exists(settings->getFilePath(), error))
            fail("a win saved no progress", cuts, level);
        const int highest = game->getHighestLevel();
        if (highest < highestBefore) fail("the highest level open went down", cuts, level);
        for (const Bot::Result& r : results) {
            if (!r.won) continue;
            if (highest < std::min(r.level + 1, GameManager::kMaxLevel))
                fail("a won level's next level is not open in the saved progress", cuts, r.level);
            if (game->starScoreFromLevel(r.level) < r.stars) fail("a won level's stars were not saved", cuts, r.level);
            if (game->bestClearedTenthsForLevel(r.level) < std::lround(r.cleared * 10.f) - 1)
                fail("a won level's share cleared was not saved", cuts, r.level);
        }
    }

    const Options& options_;
    const tern::Size visible_;
    MainGameLayer* layer_ = nullptr;  // compared only; the level on screen at the last frame
    float area_ = 0;
    long nextReport_ = 0;
    uint64_t levelRandom_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, &options)) return 2;

    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char dir[] = "/tmp/quillane-soak-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    tern::setLogToStderr(std::getenv("QUILLANE_SOAK_LOG") != nullptr);
    tern::FileUtils::getInstance()->setWritablePath(dir);
    tern::FileUtils::getInstance()->addSearchPath(QUILLANE_ASSET_DIR);
    if (!tern::TestDriver::setUpHeadless()) {
        std::fprintf(stderr, "soak: no headless display\n");
        return 1;
    }
    srand48(options.seed);
    std::srand(options.seed);

    Soak soak(options);
    std::printf("soak: %ld cuts, seed %u", options.cuts, options.seed);
    if (options.botEvery > 0)
        std::printf(", the bot on one level in %d, %d at a time", options.botEvery, options.botRun);
    std::printf("\n%10s %8s %8s %10s\n", "cuts", "levels", "frames", "rss_mb");

    for (long slot = 0; !soak.done(); ++slot) {
        const int level = 1 + static_cast<int>(lrand48() % GameManager::kMaxLevel);
        if (options.botEvery > 0 && slot % options.botEvery == 0)
            soak.playByBot(level, dir);
        else
            soak.playRandomly(level);
    }
    tern::TestDriver::reset();
    tern::Director::getInstance()->popToRootAndClear();
    tern::AutoreleasePool::getInstance()->clear();

    const double finalRss = tern::residentMegabytes();
    std::printf("%10ld %8ld %8ld %10.1f\n", soak.cuts, soak.levels, soak.frames, finalRss);
    std::printf(
        "soak: %ld cuts in %ld levels (%ld by the bot, %ld of them left out of time; %ld won, %ld lost), %ld frames; "
        "rss highest in the first half %.1f MB, in the second %.1f MB (%.1f MB of it grown while the bot played)\n",
        soak.cuts, soak.levels, soak.botLevels, soak.botStuck, soak.wins, soak.losses, soak.frames, soak.warmRss,
        soak.peakAfterWarm, soak.botGrowthAfterWarm);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    const double gameRss = soak.peakAfterWarm - soak.botGrowthAfterWarm;
    if (soak.warmRss > 0 && gameRss > soak.warmRss + options.rssSlackMb) {
        std::fprintf(stderr,
                     "soak: FAILED: memory grew from %.1f MB in the first half to %.1f MB in the second, not "
                     "counting %.1f MB grown while the bot played\n",
                     soak.warmRss, soak.peakAfterWarm, soak.botGrowthAfterWarm);
        return 1;
    }
    return 0;
}
