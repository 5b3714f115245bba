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
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <GLES2/gl2.h>

#include "ScreensFixture.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "playfield/PlayfieldTypes.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"

using namespace tern;

namespace {

struct Picture {
    std::string name;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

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

    void capture(const std::string& name) {
        Picture p;
        p.name = name;
        p.pixels = TestDriver::readFramebuffer(&p.width, &p.height);
        pictures.push_back(std::move(p));
    }

    static void seed() {
        srand48(21);
        srand(21);
    }

    static MainGameLayer* gameLayer() {
        auto* scene = dynamic_cast<MainScene*>(Director::getInstance()->getRunningScene());
        return scene ? scene->getGameLayer() : nullptr;
    }

    static void swipe(Vec2 delta) {
        const Vec2 from(320, 500);
        TestDriver::touchBegan(from);
        TestDriver::touchMoved(from + delta * 0.5f);
        TestDriver::runFrames(1);
        TestDriver::touchMoved(from + delta);
        TestDriver::runFrames(1);
        TestDriver::touchEnded(from + delta);
    }

    /// The whole script, from a clean engine; every run of it shows the same frames.
    void playScript() {
        TestDriver::reset();
        setProgress(60, {{1, 3}, {2, 2}, {3, 1}, {8, 3}});
        GameManager::getInstance()->selectCurrentLevel(1);
        GameManager::getInstance()->setLevelScene(nullptr);
        pictures.clear();

        seed();
        auto* title = WelcomScene::create();
        runScene(title);
        TestDriver::runFrames(89);
        capture("title, frame 90");
        TestDriver::runFrames(210);
        capture("title, tutorial at frame 300");

        TestDriver::reset();
        seed();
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
            TestDriver::reset();
            seed();
            GameManager::getInstance()->selectCurrentLevel(level);
            runScene(Scene::create());
            Director::getInstance()->pushScene(MainScene::create());
            TestDriver::runFrames(30);
            capture("level " + std::to_string(level) + " at frame 30");
        }

        // Level 1 won with one cut: the piece cut off fading, then the result overlay.
        TestDriver::reset();
        seed();
        GameManager::getInstance()->selectCurrentLevel(1);
        runScene(Scene::create());
        Director::getInstance()->pushScene(MainScene::create());
        TestDriver::runFrames(1);
        MainGameLayer* layer = gameLayer();
        ASSERT_NE(layer, nullptr);
        for (Array* list : {layer->balls, layer->monsters})
            for (Ref* ref : *list) {
                auto* ball = static_cast<PhysicsSprite*>(ref);
                ball->setPosition(Vec2(560, 900));
                cpBodySetVelocity(ball->getCPBody(), cpvzero);
            }
        ASSERT_TRUE(runUntil([&] { return cpBodyGetVelocity(layer->runner->getCPBody()).y == 0; }, 60));
        swipe(Vec2(80, 0));
        ASSERT_TRUE(runUntil([&] { return layer->runner->getPositionX() >= 470; }, 60));
        swipe(Vec2(0, 80));
        ASSERT_TRUE(runUntil([&] { return layer->removedSet->count() > 0 || layer->gameStopped(); }, 200));
        TestDriver::runFrames(4);
        capture("level 1, piece fading");
        ASSERT_TRUE(runUntil([&] { return layer->gameStopped(); }, 200));
        TestDriver::runFrames(40);
        capture("level 1, result overlay");

        // Level 15 cut three times: the field in two pieces with notches, the cleared region
        // around and between them, pieces flying away; then the same paused.
        TestDriver::reset();
        seed();
        GameManager::getInstance()->selectCurrentLevel(15);
        runScene(Scene::create());
        Director::getInstance()->pushScene(MainScene::create());
        TestDriver::runFrames(1);
        layer = gameLayer();
        ASSERT_NE(layer, nullptr);
        bool first = true;
        for (Array* list : {layer->balls, layer->monsters})
            for (Ref* ref : *list) {
                auto* ball = static_cast<PhysicsSprite*>(ref);
                ball->setPosition(first ? Vec2(150, 500) : Vec2(500, 800));
                cpBodySetVelocity(ball->getCPBody(), cpvzero);
                first = false;
            }
        const float top = std::trunc(Director::getInstance()->getVisibleSize().height) - 12;
        cutAlong(layer, {{{320.5f, 11}, Direction::Up}}, {320.5f, top});
        cutAlong(layer, {{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
        cutAlong(layer, {{{629, 1000.25f}, Direction::Left}, {{450, 1000.25f}, Direction::Up}}, {450, top});
        TestDriver::runFrames(3);
        capture("level 15, three cuts, pieces flying away");
        layer->pauseGame();
        TestDriver::runFrames(2);
        capture("level 15, three cuts, paused");
        TestDriver::reset();
    }

    /// A cut the runner has laid along the legs (each a turn point and the direction from it),
    /// ended where the runner now is, on a border line or a wall.
    static void cutAlong(MainGameLayer* layer, std::initializer_list<std::pair<Vec2, Direction>> legs, Vec2 runnerAt) {
        for (const auto& [point, direction] : legs) {
            layer->pathPoints->addControlPoint(point);
            layer->pathDirections->addObject(Integer::create(code(direction)));
        }
        layer->runner->setPosition(runnerAt);
        cpBodySetVelocity(layer->runner->getCPBody(), cpvzero);
        layer->processCuttingRect(nullptr);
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
        Image* image = Image::create();
        if (image && image->initWithRawData(p.pixels.data(), p.width, p.height))
            image->saveToPNG(std::string(QUILLANE_TEST_BINARY_DIR) + "/" + file + ".png");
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
        size_t differing = 0, first = 0;
        for (size_t px = 0; px < fast.pixels.size() / 4; ++px)
            if (std::memcmp(&fast.pixels[px * 4], &slow.pixels[px * 4], 4) != 0 && differing++ == 0) first = px;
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
