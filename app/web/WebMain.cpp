// The game in a browser: assets from the bundled file package, progress in the browser's
// storage, and the page's animation frames as the loop. quillane_state() tells the page (and
// the browser test) where the game is, as one line of JSON.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <SDL2/SDL_mixer.h>
#include <chipmunk/chipmunk.h>
#include <emscripten.h>

#include "app/AppDelegate.h"
#include "app/GameManager.h"
#include "app/SaveNotice.h"
#include "bot/Bot.h"
#include "geometry/GPCPolygonSet.h"
#include "platform/web/BrowserLoop.h"
#include "platform/web/BrowserStorage.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "playfield/PlayfieldTypes.h"
#include "screens/LevelScene.h"
#include "screens/PauseLayer.h"
#include "screens/WelcomScene.h"
#include "tern.h"

namespace {

// Where the file package puts the assets, and where the saved progress lives.
constexpr const char* kAssetDirectory = "/assets";
constexpr const char* kDataDirectory = "/quillane";

// The page's ?lang= first, then the browser's languages, most wanted first, as one
// colon-separated list (the form the catalogue reads LANGUAGE in).
EM_JS(char*, quillane_browser_languages, (), {
    var wanted = [];
    var asked = new URLSearchParams(window.location.search).get("lang");
    if (asked) wanted.push(asked);
    var listed = navigator.languages || [navigator.language || ""];
    for (var i = 0; i < listed.length; i++) wanted.push(listed[i]);
    return allocateUTF8(wanted.join(":"));
});

void appendPoint(std::string& out, const char* name, tern::Vec2 p) {
    char text[96];
    std::snprintf(text, sizeof text, ",\"%s\":[%.1f,%.1f]", name, static_cast<double>(p.x), static_cast<double>(p.y));
    out += text;
}

tern::Vec2 worldPosition(const tern::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* quillane_state() {
    static std::string out;
    // Until the first frame the saved progress may still be loading: reading it now would
    // settle the game on defaults.
    if (tern::BrowserLoop::frames() == 0) {
        out = "{\"scene\":\"loading\",\"frames\":0}";
        return out.c_str();
    }
    tern::Director* director = tern::Director::getInstance();
    tern::Scene* running = director->getRunningScene();
    GameManager* game = GameManager::getInstance();
    const tern::Size visible = director->getVisibleSize();
    char text[256];

    const char* scene = "none";
    if (dynamic_cast<WelcomScene*>(running))
        scene = "title";
    else if (dynamic_cast<LevelScene*>(running))
        scene = "levels";
    else if (dynamic_cast<MainScene*>(running))
        scene = "game";
    else if (running)
        scene = "transition";
    std::snprintf(text, sizeof text,
                  "{\"scene\":\"%s\",\"frames\":%ld,\"visible\":[%.1f,%.1f],\"highest\":%d,\"firstRun\":%s,"
                  "\"starsLevel1\":%d",
                  scene, tern::BrowserLoop::frames(), static_cast<double>(visible.width),
                  static_cast<double>(visible.height), game->getHighestLevel(), game->gameFirstRun() ? "true" : "false",
                  game->starScoreFromLevel(1));
    out = text;
    out += Mix_PlayingMusic() ? ",\"musicPlaying\":true" : ",\"musicPlaying\":false";
    out += ",\"stars\":[";
    for (int n = 1; n <= 6; ++n) out += (n > 1 ? "," : "") + std::to_string(game->starScoreFromLevel(n));
    out += "]";

    if (auto* title = dynamic_cast<WelcomScene*>(running)) {
        tern::Node* menu = title->getChildByName("menu");
        // The menu's items in order: high scores, start, rating page.
        if (menu && menu->getChildrenCount() > 2) {
            appendPoint(out, "start", worldPosition(menu->getChildren()[1]));
            appendPoint(out, "rate", worldPosition(menu->getChildren()[2]));
        }
    } else if (auto* levels = dynamic_cast<LevelScene*>(running)) {
        tern::Menu* menu = levels->getLevelMenu();
        if (menu && menu->getChildrenCount() > 0) appendPoint(out, "level1", worldPosition(menu->getChildren()[0]));
        // The first few levels' buttons, in order.
        out += ",\"levelItems\":[";
        for (size_t i = 0; menu && i < std::min<size_t>(6, menu->getChildrenCount()); ++i) {
            const tern::Vec2 p = worldPosition(menu->getChildren()[i]);
            std::snprintf(text, sizeof text, "%s[%.1f,%.1f]", i ? "," : "", static_cast<double>(p.x),
                          static_cast<double>(p.y));
            out += text;
        }
        out += "]";
    } else if (auto* play = dynamic_cast<MainScene*>(running)) {
        MainGameLayer* layer = play->getGameLayer();
        if (layer) {
            const PlayfieldView view = layer->view();
            std::snprintf(text, sizeof text,
                          ",\"level\":%d,\"percent\":%.2f,\"pieces\":%d,\"area\":%.1f,\"path\":%u,\"over\":%s,"
                          "\"won\":%s,\"guide\":%s,\"paused\":%s",
                          game->getLevel(), static_cast<double>(view.leftPercent()), view.field().count(),
                          static_cast<double>(view.field().area()), static_cast<unsigned>(view.pathPoints().count()),
                          view.over() ? "true" : "false", view.won() ? "true" : "false",
                          view.guideShown() ? "true" : "false", layer->isPaused() ? "true" : "false");
            out += text;
            // Every ball, monsters too (a monster may be on both lists).
            std::vector<const tern::Node*> balls;
            for (const tern::Array* list : {&view.fieldBalls(), &view.monsters()}) {
                for (size_t i = 0; i < list->count(); ++i) {
                    const auto* ball = dynamic_cast<const tern::Node*>(list->objectAtIndex(i));
                    if (ball && std::find(balls.begin(), balls.end(), ball) == balls.end()) balls.push_back(ball);
                }
            }
            out += ",\"balls\":[";
            for (size_t i = 0; i < balls.size(); ++i) {
                std::snprintf(text, sizeof text, "%s[%.1f,%.1f]", i ? "," : "",
                              static_cast<double>(balls[i]->getPositionX()),
                              static_cast<double>(balls[i]->getPositionY()));
                out += text;
            }
            out += "]";
            if (auto* pause = dynamic_cast<PauseLayer*>(layer->getChildByTag(PlayfieldTag::PauseOverlay)))
                if (tern::MenuItem* resume = pause->isQuestion() ? nullptr : pause->getResumeButton())
                    appendPoint(out, "resume", worldPosition(resume));
            appendPoint(out, "runner", view.runnerPosition());
            const cpVect v = view.runnerVelocity();
            appendPoint(out, "velocity", tern::Vec2(static_cast<float>(v.x), static_cast<float>(v.y)));
        }
    }
    // The save notice on screen, if any (text of the game's own; no quotes or backslashes).
    if (running) {
        if (auto* notice = dynamic_cast<SaveNotice*>(running->getChildByTag(SaveNotice::kTag))) {
            std::string text = notice->getText();
            std::replace_if(
                text.begin(), text.end(), [](char c) { return c == '"' || c == '\\' || c < ' '; }, '\'');
            out += ",\"notice\":\"" + text + "\"";
        }
    }
    out += "}";
    return out.c_str();
}

// Lets the built-in player play `levels` levels from the level on screen, through the same
// touches a finger makes (the browser test wins levels with it); each result goes to the console.
extern "C" EMSCRIPTEN_KEEPALIVE void quillane_bot_play(int levels) {
    static std::unique_ptr<Bot> bot;
    tern::Application* app = tern::Application::getInstance();
    if (!app) return;
    app->setInputSource(nullptr);
    bot = std::make_unique<Bot>(std::max(1, levels));
    bot->setResultCallback([](const Bot::Result& result) { tern::log("Bot: %s", result.line().c_str()); });
    app->setInputSource(bot.get());
}

// A file the page fetched after the first frame (the music) is in the asset folder now.
extern "C" EMSCRIPTEN_KEEPALIVE void quillane_file_arrived(const char* name) {
    if (name) tern::AudioEngine::getInstance()->musicFileArrived(name);
}

// The later screens' pictures and sounds (one pack the page fetches after the first frame) are
// in the asset folder now.
extern "C" EMSCRIPTEN_KEEPALIVE void quillane_pack_arrived() {
    tern::FileUtils::getInstance()->setFilesOnTheirWay(false);
}

// Whether the page fetches such a pack.
EM_JS(int, quillane_pack_coming, (), { return Module.packComing ? 1 : 0; });

// The music the page fetches after the first frame, as one "\n"-separated list of names.
EM_JS(char*, quillane_later_files, (), { return allocateUTF8((Module.laterFiles || []).join("\n")); });

int main() {
    tern::FileUtils* files = tern::FileUtils::getInstance();
    files->addSearchPath(kAssetDirectory);
    files->setWritablePath(kDataDirectory);
    files->setFilesOnTheirWay(quillane_pack_coming() != 0);
    tern::BrowserStorage::mount(kDataDirectory);
    char* languages = quillane_browser_languages();
    tern::log("Texts in %s", tern::MessageCatalogue::getInstance()->chooseLanguage({languages}).c_str());
    free(languages);
    // The music is on its way: asked for before it arrives, it waits without a complaint.
    char* later = quillane_later_files();
    std::istringstream names(later ? later : "");
    for (std::string name; std::getline(names, name);)
        if (!name.empty()) tern::AudioEngine::getInstance()->expectMusicFile(name);
    free(later);

    // The loop outlives main, which hands the thread back to the browser.
    static AppDelegate app([]() -> tern::Scene* { return WelcomScene::create(); });
    tern::BrowserLoop::run(&app);
    return 0;
}
