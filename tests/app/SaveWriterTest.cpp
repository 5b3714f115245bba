// Saves written by the writer thread: the frame that saves never waits for the disk, the newest
// copy wins, quitting or going to the background waits for the disk, and a write that fails is
// still told to the player.
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "FreshDataDirectory.h"
#include "app/GameManager.h"
#include "app/SaveNotice.h"
#include "screens/GameOverLayer.h"
#include "tern.h"

using namespace tern;
using namespace std::chrono_literals;

namespace {

// A value as the settings file on disk holds it now; "" when absent.
std::string onDisk(const std::string& file, const std::string& key) {
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) return "";
    for (pugi::xml_node entry : doc.child("settings").children("entry"))
        if (key == entry.attribute("key").value()) return entry.attribute("value").value();
    return "";
}

// Holds every write at its start until opened, as a disk that does not answer; counts them.
class WriteGate {
public:
    WriteGate() {
        UserDefault::setBeforeWriteForTesting([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            ++writes_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
        });
    }
    ~WriteGate() {
        open();
        UserDefault::setBeforeWriteForTesting(nullptr);
    }
    WriteGate(const WriteGate&) = delete;
    WriteGate& operator=(const WriteGate&) = delete;

    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Until n writes have started (false after 10 s).
    bool waitForWrites(int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, [this, n] { return writes_ >= n; });
    }
    int writes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return writes_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int writes_ = 0;
};

class SaveWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestDriver::reset();
        settings()->setIntegerForKey("bestlevel", 4);
        settings()->setBoolForKey("runatfirsttime", false);
        ASSERT_TRUE(settings()->flush());
        GameManager::getInstance()->reloadForTesting();
    }
    void TearDown() override {
        UserDefault::failWritesForTesting(0);
        TestDriver::reset();
        data_.reset();
        // The next test finds the game as a fresh process would.
        GameManager::getInstance()->reloadForTesting();
    }
    static UserDefault* settings() { return UserDefault::getInstance(); }
    std::string file() const { return data_->settingsFile(); }

    std::unique_ptr<FreshDataDirectory> data_ = std::make_unique<FreshDataDirectory>();
};

}  // namespace

// The frame in which a level is won records the stars, the share cleared and the next level;
// it ends while the disk still holds the old progress, and the game goes on drawing frames.
TEST_F(SaveWriterTest, TheWinFrameEndsWhileItsSaveIsStillBeingWritten) {
    WriteGate gate;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    TestDriver::runFrames(1);
    GameManager::getInstance()->selectCurrentLevel(4);
    scene->scheduleOnce(
        [scene](float) {
            GameOverLayer* overlay = GameOverLayer::init(true, 10.f);
            scene->addChild(overlay);
            overlay->startAction();
        },
        0.f, "win");
    TestDriver::runFrames(1);
    ASSERT_TRUE(gate.waitForWrites(1)) << "the win handed nothing to the writer";
    EXPECT_EQ(GameManager::getInstance()->getHighestLevel(), 5);
    EXPECT_TRUE(settings()->isSaving());
    TestDriver::runFrames(10);
    EXPECT_EQ(onDisk(file(), "bestlevel"), "4") << "the write was held, yet the disk has the new progress";

    gate.open();
    settings()->finishSaves();
    EXPECT_FALSE(settings()->isSaving());
    EXPECT_EQ(onDisk(file(), "bestlevel"), "5");
    EXPECT_EQ(onDisk(file(), "starforlevel4"), "3");
    EXPECT_EQ(onDisk(file(), "bestclearedforlevel4"), "900");
    // The first save was taken while the other two came in; they went as one write.
    EXPECT_LE(gate.writes(), 2);
}

// While one write is held, every newer save replaces the copy waiting behind it: one more
// write, of the newest values, and every caller hears the result in the order it saved.
// A flush waits for the held write, so that the older file can never land over its own.
TEST_F(SaveWriterTest, TheNewestCopyWinsAndAFlushLandsAfterTheWriteUnderWay) {
    struct Case {
        const char* name;
        bool endWithFlush;
    };
    for (const Case& c : {Case{"saves only", false}, Case{"a flush last", true}}) {
        SCOPED_TRACE(c.name);
        WriteGate gate;
        std::vector<std::pair<int, bool>> heard;
        auto saveValue = [&heard](int value) {
            settings()->setIntegerForKey("bestlevel", value);
            settings()->save([&heard, value](bool saved) { heard.emplace_back(value, saved); });
        };
        saveValue(10);
        ASSERT_TRUE(gate.waitForWrites(1));
        for (int value = 11; value <= 14; ++value) saveValue(value);
        EXPECT_TRUE(settings()->isSaving());
        EXPECT_TRUE(heard.empty()) << "told before anything was written";
        if (c.endWithFlush) {
            settings()->setIntegerForKey("bestlevel", 15);
            std::thread opener([&gate] {
                std::this_thread::sleep_for(50ms);
                gate.open();
            });
            EXPECT_TRUE(settings()->flush());
            opener.join();
            EXPECT_EQ(onDisk(file(), "bestlevel"), "15");
        } else {
            gate.open();
        }
        settings()->finishSaves();
        EXPECT_FALSE(settings()->isSaving());
        EXPECT_EQ(gate.writes(), 2) << "the copies waiting behind the held write are one write";
        EXPECT_EQ(onDisk(file(), "bestlevel"), c.endWithFlush ? "15" : "14");
        const std::vector<std::pair<int, bool>> expected = {{10, true}, {11, true}, {12, true}, {13, true}, {14, true}};
        EXPECT_EQ(heard, expected);
    }
}

// Every way a run can end, and going to the background, waits for the save under way, however
// slow the disk: the file holds the new progress once the loop has returned (or the window
// has gone to the background), without anyone else asking for it.
TEST_F(SaveWriterTest, QuittingOrGoingToTheBackgroundWaitsForTheSave) {
    UserDefault::setBeforeWriteForTesting([] { std::this_thread::sleep_for(300ms); });
    enum class End { WindowClosed, QuitEvent, GameEnds, FrameLimit, Background };
    struct Case {
        const char* name;
        End end;
    };
    const Case cases[] = {{"the window is closed", End::WindowClosed},
                          {"the system asks to quit", End::QuitEvent},
                          {"the game ends itself", End::GameEnds},
                          {"the frames asked for are done", End::FrameLimit},
                          {"the window goes to the background", End::Background}};
    int value = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++value;
        struct App : Application {
            bool applicationDidFinishLaunching() override {
                Scene* scene = Scene::create();
                scene->scheduleOnce(
                    [this](float) {
                        UserDefault::getInstance()->setIntegerForKey("bestlevel", value);
                        UserDefault::getInstance()->save();
                    },
                    0.f, "save");
                scene->scheduleOnce([this](float) { end(); }, 0.05f, "end");
                Director::getInstance()->runWithScene(scene);
                return true;
            }
            void end() {
                SDL_Event event{};
                switch (how) {
                    case End::WindowClosed:
                        event.type = SDL_WINDOWEVENT;
                        event.window.event = SDL_WINDOWEVENT_CLOSE;
                        SDL_PushEvent(&event);
                        break;
                    case End::QuitEvent:
                        event.type = SDL_QUIT;
                        SDL_PushEvent(&event);
                        break;
                    case End::GameEnds:
                        Director::getInstance()->end();
                        break;
                    case End::FrameLimit:
                    case End::Background:
                        break;
                }
            }
            void applicationDidEnterBackground() override {}
            void applicationWillEnterForeground() override {}
            End how = End::GameEnds;
            int value = 0;
        } app;
        app.how = c.end;
        app.value = value;
        const std::string expected = std::to_string(value);
        if (c.end == End::Background) {
            ASSERT_TRUE(app.applicationDidFinishLaunching());
            TestDriver::runFrames(2);
            ASSERT_TRUE(settings()->isSaving());
            SDL_Event minimised{};
            minimised.type = SDL_WINDOWEVENT;
            minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
            app.handleEvent(&minimised);
            EXPECT_EQ(onDisk(file(), "bestlevel"), expected);
            app.enterForeground();
        } else {
            RunOptions options;
            options.headless = true;
            options.maxFrames = c.end == End::FrameLimit ? 2 : 600;
            ASSERT_EQ(app.run(options), 0);
            EXPECT_LT(app.getFrameNumber(), 60) << "the run did not end the way it was meant to";
            EXPECT_EQ(onDisk(file(), "bestlevel"), expected);
        }
        TestDriver::reset();
    }
    UserDefault::setBeforeWriteForTesting(nullptr);
}

// A full disk found by the writer: the progress stays in memory, one log line, and the player
// is told on the running screen once the writer has reported back, not before.
TEST_F(SaveWriterTest, AWriteThatFailsIsToldOnTheRunningScreenWhenTheWriterReports) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    TestDriver::runFrames(1);
    LogCapture log;
    {
        WriteGate gate;
        UserDefault::failWritesForTesting(ENOSPC);
        GameManager::getInstance()->selectCurrentLevel(4);
        EXPECT_EQ(GameManager::getInstance()->levelUpAuto(), 5);
        UserDefault::failWritesForTesting(0);
        ASSERT_TRUE(gate.waitForWrites(1));
        TestDriver::runFrames(3);
        EXPECT_EQ(scene->getChildByTag(SaveNotice::kTag), nullptr) << "told before the write had ended";
        gate.open();
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (settings()->isSaving() && std::chrono::steady_clock::now() < until) {
            TestDriver::runFrames(1);
            std::this_thread::sleep_for(1ms);
        }
    }
    ASSERT_FALSE(settings()->isSaving()) << "the frames never heard the result";
    TestDriver::runFrames(2);
    auto* notice = dynamic_cast<SaveNotice*>(scene->getChildByTag(SaveNotice::kTag));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getText(), "Progress cannot be saved: No space left on device");
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(GameManager::getInstance()->getHighestLevel(), 5) << "kept in memory";
    EXPECT_EQ(onDisk(file(), "bestlevel"), "4") << "the saved file is untouched";

    // The next save, on a disk with room again, writes it.
    GameManager::getInstance()->saveConfig();
    settings()->finishSaves();
    EXPECT_EQ(onDisk(file(), "bestlevel"), "5");
    EXPECT_EQ(settings()->getSaveProblem(), "");
}

// A platform whose lasting storage refuses what the file took (a browser out of room) says so
// after the save: the player is told once, on the running screen, and the problem stands
// through later flushes to the file until the storage takes writes again.
TEST_F(SaveWriterTest, AStorageThatRefusesWritesIsToldOnceAndStandsUntilLifted) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    TestDriver::runFrames(1);
    settings()->setStorageProblem("the browser has no room left for it");
    TestDriver::runFrames(2);
    auto* notice = dynamic_cast<SaveNotice*>(scene->getChildByTag(SaveNotice::kTag));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getText(), "Progress cannot be saved: the browser has no room left for it");

    GameManager::getInstance()->selectCurrentLevel(4);
    EXPECT_EQ(GameManager::getInstance()->levelUpAuto(), 5);
    settings()->finishSaves();
    EXPECT_EQ(onDisk(file(), "bestlevel"), "5") << "the file still takes every save";
    EXPECT_EQ(settings()->getSaveProblem(), "the browser has no room left for it");

    settings()->setStorageProblem("");
    EXPECT_EQ(settings()->getSaveProblem(), "");

    // Arising again in the same run: the player has been told already.
    scene->removeAllChildren();
    settings()->setStorageProblem("the browser has no room left for it");
    TestDriver::runFrames(2);
    EXPECT_EQ(scene->getChildByTag(SaveNotice::kTag), nullptr);
    settings()->setStorageProblem("");
}
