// Writes headless screenshots of the screens for the docs, with the game's 16-bit textures so
// that they show what a player sees: the title, level selection, a level in play and a won
// level one at full size, and a contact sheet of every screen (the tutorial's steps, a level of
// each round, a cut, a piece flying, the win with one, two and three stars, the loss).
//   screens_screenshots [output folder, default docs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <chipmunk/chipmunk.h>

#include "PlayfieldTestAccess.h"
#include "ScriptedFrames.h"
#include "app/GameManager.h"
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

using test_support::Picture;

// Each named by its caption.
std::vector<Picture> g_shots;
std::string g_out;
bool g_ok = true;

// Keeps the frame on screen for the contact sheet and, given a file name, writes it full size.
void shoot(const std::string& caption, const std::string& file = "") {
    Picture shot = test_support::readPicture(caption);
    if (shot.pixels.empty()) {
        g_ok = false;
        log("could not read the frame for %s", caption.c_str());
        return;
    }
    if (!file.empty()) {
        const std::string path = g_out + "/" + file;
        const bool saved = test_support::savePicture(shot, path);
        log("%s %s", saved ? "wrote" : "could not write", path.c_str());
        g_ok &= saved;
    }
    g_shots.push_back(std::move(shot));
}

using test_support::runUntil;

MainGameLayer* startLevel(int level) {
    TestDriver::reset();
    GameManager::getInstance()->selectCurrentLevel(level);
    MainScene* scene = MainScene::create();
    Director::getInstance()->runWithScene(scene);
    TestDriver::runFrames(1);
    return scene->getGameLayer();
}

// The title's tutorial at a few moments of its four maps.
void shootTitle() {
    TestDriver::reset();
    Director::getInstance()->runWithScene(WelcomScene::create());
    const struct {
        float at;
        const char* caption;
        const char* file;
    } moments[] = {
        {0.6f, "title: first swipe", nullptr}, {1.75f, "title: piece flies", "title.png"},
        {4.2f, "title: map 2", nullptr},       {7.4f, "title: map 3", nullptr},
        {10.6f, "title: map 4", nullptr},
    };
    float now = 0;
    for (const auto& m : moments) {
        TestDriver::runSeconds(m.at - now);
        now = m.at;
        shoot(m.caption, m.file ? m.file : "");
    }
}

void shootLevelSelection() {
    TestDriver::reset();
    Director::getInstance()->runWithScene(LevelScene::create());
    TestDriver::runFrames(2);
    shoot("level selection", "level_select.png");
}

// The first level of each round at the place in the round that shows each fill pattern in turn.
void shootRounds() {
    for (int round = 1; round <= 10; ++round) {
        const int level = 6 * (round - 1) + (round - 1) % 5 + 1;
        startLevel(level);
        TestDriver::runSeconds(0.6f);
        shoot("round " + std::to_string(round) + ", level " + std::to_string(level));
    }
}

// A cut under way on level 8, then a ball sent into it: the loss.
void shootCutAndLoss() {
    MainGameLayer* layer = startLevel(8);
    TestDriver::runSeconds(0.5f);
    TestDriver::drag(Vec2(320, 300), Vec2(320, 420), 4);
    TestDriver::runSeconds(0.9f);
    TestDriver::drag(Vec2(200, 600), Vec2(320, 600), 4);
    TestDriver::runSeconds(0.3f);
    shoot("a cut", "level_play.png");
    // The first ball goes where the runner has just been, across the path it leaves.
    PhysicsSprite* ball = PlayfieldTestAccess::everyBall(*layer).front();
    const Vec2 runner = layer->view().runnerPosition();
    ball->setPosition(runner + Vec2(-60, 60));
    cpBodySetVelocity(ball->getCPBody(), cpv(0, -400));
    if (!runUntil([&] { return layer->gameStopped(); }, 120)) layer->processStopGame(ball);
    TestDriver::runSeconds(2.0f);
    shoot("lost");
}

// Level 1 played as a player would, to the win; then the same finish with each star count.
void shootWins() {
    MainGameLayer* layer = startLevel(1);
    if (!test_support::beginLevelOneWinningCut(layer, test_support::Spin::Stop)) {
        g_ok = false;
        log("level 1's winning cut could not begin");
    }
    runUntil([&] { return layer->view().cutOffPieces().count() > 0 || layer->gameStopped(); }, 200);
    TestDriver::runSeconds(0.12f);
    shoot("a piece flying");
    runUntil([&] { return layer->gameStopped(); }, 200);
    TestDriver::runSeconds(2.0f);

    const struct {
        float rate;
        const char* caption;
        const char* file;
    } results[] = {
        {18, "won, 1 star", nullptr}, {14, "won, 2 stars", nullptr}, {10, "won, 3 stars", "playthrough_level1.png"}};
    for (const auto& r : results) {
        layer->removeChildByTag(PlayfieldTag::ResultOverlay, true);
        GameOverLayer* overlay = GameOverLayer::init(true, r.rate);
        layer->addChild(overlay, PlayfieldZ::ResultOverlay, PlayfieldTag::ResultOverlay);
        overlay->startAction();
        TestDriver::runSeconds(2.0f);
        shoot(r.caption, r.file ? r.file : "");
    }
}

// Every shot at a quarter of its size (box filtered), four to a row with its caption below,
// rendered by the engine in window-high bands that are stacked into one picture.
bool writeContactSheet(const std::string& path) {
    constexpr int kShrink = 4, kColumns = 4;
    constexpr float kMargin = 8, kCaption = 22;
    TestDriver::reset();
    const Size visible = Director::getInstance()->getVisibleSize();
    const float cell = (visible.width - kMargin * (kColumns + 1)) / kColumns;

    Scene* scene = Scene::create();
    std::vector<Texture2D*> textures;
    // A slate ground, as on the asset contact sheet, so that the screens' own edges show.
    const unsigned char slate[4] = {72, 76, 100, 255};
    auto* ground = new Texture2D();
    textures.push_back(ground);
    if (ground->initWithData(slate, 1, 1, Texture2D::PixelFormat::RGBA8888, false)) {
        Sprite* back = Sprite::createWithTexture(ground);
        back->setAnchorPoint(Vec2(0, 0));
        back->setScale(std::max(visible.width, visible.height));
        scene->addChild(back, -1);
    }
    Node* sheet = Node::create();
    scene->addChild(sheet);
    float top = kMargin, rowHeight = 0;
    for (size_t i = 0; i < g_shots.size(); ++i) {
        const Picture& shot = g_shots[i];
        const int tw = shot.width / kShrink, th = shot.height / kShrink;
        std::vector<unsigned char> thumb(static_cast<size_t>(tw) * th * 4);
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < kShrink; ++dy)
                        for (int dx = 0; dx < kShrink; ++dx)
                            sum +=
                                shot.pixels[((static_cast<size_t>(y) * kShrink + dy) * shot.width + x * kShrink + dx) *
                                                4 +
                                            c];
                    thumb[(static_cast<size_t>(y) * tw + x) * 4 + c] =
                        static_cast<unsigned char>((sum + kShrink * kShrink / 2) / (kShrink * kShrink));
                }
        auto* texture = new Texture2D();
        textures.push_back(texture);
        if (!texture->initWithData(thumb.data(), tw, th, Texture2D::PixelFormat::RGBA8888, false)) return false;
        const float scale = cell / static_cast<float>(tw);
        const int column = static_cast<int>(i % kColumns);
        if (column == 0 && i > 0) {
            top += rowHeight + kCaption + kMargin;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, th * scale);
        Sprite* picture = Sprite::createWithTexture(texture);
        picture->setAnchorPoint(Vec2(0, 1));
        picture->setScale(scale);
        const float x = kMargin + column * (cell + kMargin);
        picture->setPosition(Vec2(x, -top));
        sheet->addChild(picture);
        if (LabelTTF* caption = LabelTTF::create(shot.name, "OptimaExtraBlack.ttf", 13)) {
            caption->setAnchorPoint(Vec2(0, 1));
            caption->setPosition(Vec2(x, -top - th * scale - 3));
            sheet->addChild(caption);
        }
    }
    const int total = static_cast<int>(top + rowHeight + kCaption + kMargin);
    Director::getInstance()->runWithScene(scene);

    Picture whole;
    for (int band = 0; band * visible.height < total; ++band) {
        sheet->setPosition(Vec2(0, visible.height + band * visible.height));
        TestDriver::runFrames(1);
        int w = 0, h = 0;
        std::vector<uint8_t> pixels = TestDriver::readFramebuffer(&w, &h);
        if (pixels.empty()) return false;
        whole.width = w;
        const int rows = std::min(h, total - static_cast<int>(band * visible.height));
        whole.pixels.insert(whole.pixels.end(), pixels.begin(), pixels.begin() + static_cast<size_t>(rows) * w * 4);
    }
    TestDriver::reset();
    for (Texture2D* texture : textures) texture->release();
    whole.height = total;
    const bool saved = test_support::savePicture(whole, path);
    log("%s %s (%zu screens)", saved ? "wrote" : "could not write", path.c_str(), g_shots.size());
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    g_out = argc > 1 ? argv[1] : "docs";
    // Progress goes to a scratch folder, never to the player's own.
    char dataDir[] = "/tmp/quillane-shots-XXXXXX";
    if (!mkdtemp(dataDir)) return 1;
    setenv("QUILLANE_DATA_DIR", dataDir, 1);
    FileUtils::getInstance()->setWritablePath(dataDir);
    FileUtils::getInstance()->addSearchPath(QUILLANE_ASSET_DIR);
    if (!TestDriver::setUpHeadless()) return 1;
    // The game's own texture format, so the shots show what a player sees.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);

    UserDefault* settings = UserDefault::getInstance();
    settings->setIntegerForKey("bestlevel", 14);
    settings->setBoolForKey("runatfirsttime", false);
    const int stars[] = {3, 2, 3, 1, 2, 3, 3, 1, 2, 2, 3, 1, 2};
    for (int level = 1; level <= 13; ++level)
        settings->setIntegerForKey("starforlevel" + std::to_string(level), stars[level - 1]);
    settings->flush();
    GameManager::getInstance()->loadConfig();

    shootTitle();
    shootLevelSelection();
    shootRounds();
    shootCutAndLoss();
    shootWins();
    g_ok &= writeContactSheet(g_out + "/screens.png");

    TestDriver::reset();
    std::system(("rm -rf '" + std::string(dataDir) + "'").c_str());
    return g_ok ? 0 : 1;
}
