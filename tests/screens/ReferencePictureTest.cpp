// The drawing shortcuts (opaque draws without blending, fades skipping what a curtain hides, the
// background left out under the field, the title's panel and the list's band) must not change a
// single pixel. The same scripted frames of the title, level selection, a transition and a level
// of every round (one also cut, with pieces flying away, and paused) are rendered with the
// shortcuts and with the plain painter's order, the background drawn whole, and compared pixel
// for pixel. The frames are also checked against
// digests recorded from the renderer before it had any shortcut (reference_pictures.txt beside
// this file), as long as the GL driver is the one they were recorded with.
//
// After an intended change to the pictures (new art, a new layout), record them again:
//   QUILLANE_RECORD_PICTURES=1 build/tests/test_screens --gtest_filter='ReferencePicture*'
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "PlayfieldTestAccess.h"
#include "ScreensFixture.h"
#include "ScriptedFrames.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "playfield/PlayfieldTypes.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"

using namespace tern;
using test_support::Picture;

namespace {

uint64_t digest(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

std::string hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

std::string driverName() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer ? renderer : "?") + " | " + (version ? version : "?");
}

const std::string kReferenceFile = std::string(QUILLANE_TEST_SOURCE_DIR) + "/reference_pictures.txt";

class ReferencePictureTest : public ScreensTest {
protected:
    std::vector<Picture> pictures;

    void capture(const std::string& name) { pictures.push_back(test_support::readPicture(name)); }

    /// The whole script, from a clean engine; every run of it shows the same frames.
    void playScript() {
        TestDriver::reset();
        setProgress(60, {{1, 3}, {2, 2}, {3, 1}, {8, 3}});
        GameManager::getInstance()->selectCurrentLevel(1);
        GameManager::getInstance()->setLevelScene(nullptr);
        pictures.clear();

        test_support::seedRandom();
        auto* title = WelcomScene::create();
        runScene(title);
        TestDriver::runFrames(89);
        capture("title, frame 90");
        TestDriver::runFrames(210);
        capture("title, tutorial at frame 300");

        TestDriver::reset();
        test_support::seedRandom();
        auto* selection = LevelScene::create();
        runScene(selection);
        TestDriver::runFrames(9);
        capture("level selection");
        // Into level 1 through the fade.
        selection->Menu_Handler(selection->getLevelMenu()->getChildByTag(1));
        TestDriver::runFrames(12);
        capture("fade to level 1");

        // One level of every round, some way into it, with balls flying.
        for (int level : {1, 8, 15, 22, 29, 36, 43, 50, 57, 60}) {
            test_support::openLevel(level);
            TestDriver::runFrames(29);
            capture("level " + std::to_string(level) + " at frame 30");
        }

        // Level 1 won with one cut: the piece cut off fading, then the result overlay.
        MainGameLayer* layer = test_support::openLevel(1);
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(test_support::beginLevelOneWinningCut(layer, test_support::Spin::Keep));
        ASSERT_TRUE(runUntil([&] { return layer->view().cutOffPieces().count() > 0 || layer->gameStopped(); }, 200));
        TestDriver::runFrames(4);
        capture("level 1, piece fading");
        ASSERT_TRUE(runUntil([&] { return layer->gameStopped(); }, 200));
        TestDriver::runFrames(40);
        capture("level 1, result overlay");

        // Level 15 cut three times: the field in two pieces with notches, the cleared region
        // around and between them, pieces flying away; then the same paused.
        layer = test_support::openLevel(15);
        ASSERT_NE(layer, nullptr);
        bool first = true;
        for (Array* list : PlayfieldTestAccess::ballLists(*layer))
            for (Ref* ref : *list) {
                auto* ball = static_cast<PhysicsSprite*>(ref);
                ball->setPosition(first ? Vec2(150, 500) : Vec2(500, 800));
                cpBodySetVelocity(ball->getCPBody(), cpvzero);
                first = false;
            }
        const float top = std::trunc(Director::getInstance()->getVisibleSize().height) - 12;
        test_support::cutAlong(layer, {{{320.5f, 11}, Direction::Up}}, {320.5f, top});
        test_support::cutAlong(layer, {{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
        test_support::cutAlong(layer, {{{629, 1000.25f}, Direction::Left}, {{450, 1000.25f}, Direction::Up}},
                               {450, top});
        TestDriver::runFrames(3);
        capture("level 15, three cuts, pieces flying away");
        layer->pauseGame();
        TestDriver::runFrames(2);
        capture("level 15, three cuts, paused");
        TestDriver::reset();
    }

    static std::map<std::string, std::string> readReferences(std::string* driver) {
        std::map<std::string, std::string> digests;
        std::ifstream in(kReferenceFile);
        std::string line;
        if (std::getline(in, line)) *driver = line;
        while (std::getline(in, line)) {
            const size_t tab = line.find('\t');
            if (tab != std::string::npos) digests[line.substr(tab + 1)] = line.substr(0, tab);
        }
        return digests;
    }

    void writeReferences() const {
        std::ofstream out(kReferenceFile);
        out << driverName() << "\n";
        for (const Picture& p : pictures) out << hex(digest(p.pixels)) << "\t" << p.name << "\n";
    }

    static void savePng(const Picture& p, const std::string& suffix) {
        std::string file = p.name + suffix;
        for (char& c : file)
            if (c == ' ' || c == ',') c = '_';
        test_support::savePicture(p, std::string(QUILLANE_TEST_BINARY_DIR) + "/" + file + ".png");
    }
};

TEST_F(ReferencePictureTest, FramesMatchThePaintersOrderAndTheRecordedPictures) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->setReferenceDrawing(true);
    playScript();
    renderer->setReferenceDrawing(false);
    if (HasFatalFailure()) return;
    const std::vector<Picture> plain = pictures;
    playScript();
    if (HasFatalFailure()) return;
    ASSERT_EQ(pictures.size(), plain.size());

    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& fast = pictures[i];
        const Picture& slow = plain[i];
        SCOPED_TRACE(fast.name);
        ASSERT_GT(fast.pixels.size(), 0u);
        ASSERT_EQ(fast.pixels.size(), slow.pixels.size());
        size_t first = 0;
        const size_t differing = test_support::differingPixels(fast.pixels, slow.pixels, &first);
        EXPECT_EQ(differing, 0u) << "first at x " << first % fast.width << ", y " << first / fast.width;
        if (differing) {
            savePng(fast, " drawn");
            savePng(slow, " painters order");
        }
    }

    if (std::getenv("QUILLANE_RECORD_PICTURES")) {
        writeReferences();
        return;
    }
    std::string recordedDriver;
    const std::map<std::string, std::string> recorded = readReferences(&recordedDriver);
    ASSERT_FALSE(recorded.empty()) << "no recorded pictures in " << kReferenceFile;
    if (recordedDriver != driverName()) {
        std::printf("recorded with %s, running on %s: recorded pictures not compared\n", recordedDriver.c_str(),
                    driverName().c_str());
        return;
    }
    for (const Picture& p : pictures) {
        auto it = recorded.find(p.name);
        ASSERT_NE(it, recorded.end()) << "no recorded picture named '" << p.name << "'";
        EXPECT_EQ(hex(digest(p.pixels)), it->second)
            << p.name << " differs from its recorded picture (after an intended change of the art or the "
            << "layout, record again as this file's head says)";
        if (hex(digest(p.pixels)) != it->second) savePng(p, " drawn");
    }
}

}  // namespace
