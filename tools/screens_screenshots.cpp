// Writes headless screenshots of the screens for the docs: the title mid-tutorial, level
// selection, and a level in play.
//   screens_screenshots [output folder, default docs]
#include <cstdlib>
#include <string>

#include "app/GameManager.h"
#include "playfield/MainScene.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"
#include "tern.h"

using namespace tern;

namespace {

bool shoot(const std::string& path) {
    const bool ok = TestDriver::saveScreenshot(path);
    log("%s %s", ok ? "wrote" : "could not write", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "docs";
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

    bool ok = true;
    // The title half way through the tutorial's second step, a piece flying off.
    Director::getInstance()->runWithScene(WelcomScene::create());
    TestDriver::runSeconds(1.75f);
    ok &= shoot(out + "/title.png");

    TestDriver::reset();
    Director::getInstance()->runWithScene(LevelScene::create());
    TestDriver::runFrames(2);
    ok &= shoot(out + "/level_select.png");

    TestDriver::reset();
    GameManager::getInstance()->selectCurrentLevel(8);
    Director::getInstance()->runWithScene(MainScene::create());
    TestDriver::runSeconds(0.5f);
    // A cut under way: up into the field, then a turn to the right.
    TestDriver::drag(Vec2(320, 300), Vec2(320, 420), 4);
    TestDriver::runSeconds(0.9f);
    TestDriver::drag(Vec2(200, 600), Vec2(320, 600), 4);
    TestDriver::runSeconds(0.3f);
    ok &= shoot(out + "/level_play.png");

    TestDriver::reset();
    std::system(("rm -rf '" + std::string(dataDir) + "'").c_str());
    return ok ? 0 : 1;
}
