// The desktop program: reads the command line, sets up where data and assets live, and runs
// the game's application object.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <SDL2/SDL.h>

#include "app/AppDelegate.h"
#include "app/GameManager.h"
#include "playfield/MainScene.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"
#include "tern.h"

namespace {

struct Options {
    bool headless = false;
    long frames = -1;
    std::string screenshot;
    int level = 0;  // 0: not given
};

void printUsage(FILE* out) {
    std::fputs(
        "Usage: quillane [options]\n"
        "  --help             show this help and exit\n"
        "  --version          show the version and exit\n"
        "  --headless         run without a window (offscreen video, no sound device)\n"
        "  --frames N         quit after N frames\n"
        "  --screenshot FILE  save the last frame as a PNG file\n"
        "  --level N          start at level N (1 or more)\n"
        "Environment: QUILLANE_DATA_DIR (saved progress), QUILLANE_ASSETS (asset directory)\n",
        out);
}

bool parseNumber(const char* text, long minimum, long* value) {
    const char* end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, *value);
    return error == std::errc() && stop == end && *value >= minimum;
}

// 0: run; otherwise the exit code (after --help, --version or a bad flag).
int parseArguments(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long number = 0;
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return -1;
        } else if (arg == "--version") {
            std::printf("quillane %s\n", QUILLANE_VERSION);
            return -1;
        } else if (arg == "--headless") {
            options->headless = true;
        } else if (arg == "--frames" && hasValue && parseNumber(argv[i + 1], 0, &number)) {
            options->frames = number;
            ++i;
        } else if (arg == "--screenshot" && hasValue && argv[i + 1][0] != '\0') {
            options->screenshot = argv[++i];
        } else if (arg == "--level" && hasValue && parseNumber(argv[i + 1], 1, &number) && number <= 1000000) {
            options->level = static_cast<int>(number);
            ++i;
        } else {
            std::fprintf(stderr, "quillane: bad option \"%s\"\n", arg.c_str());
            printUsage(stderr);
            return 2;
        }
    }
    return 0;
}

std::string executableDirectory(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path().string();
}

void setUpFiles(const char* argv0) {
    tern::FileUtils* files = tern::FileUtils::getInstance();
    const char* dataDir = std::getenv("QUILLANE_DATA_DIR");
    std::string writable =
        (dataDir && dataDir[0] != '\0') ? dataDir : tern::FileUtils::defaultDataDirectory("quillane");
    if (!tern::FileUtils::createDirectories(writable))
        tern::log("Data directory \"%s\" could not be created; progress will not be saved", writable.c_str());
    files->setWritablePath(writable);

    const char* assets = std::getenv("QUILLANE_ASSETS");
    if (assets && assets[0] != '\0') {
        files->addSearchPath(assets);
    } else {
        // Beside a build tree (build/app/quillane) first, then where the build found them.
        files->addSearchPath(executableDirectory(argv0) + "/../../assets");
        files->addSearchPath(QUILLANE_ASSET_DIR);
    }
}

// SDL falls back to its invisible offscreen driver when no display answers; a desktop run would
// then go on with a window nobody can see or close.
bool haveDisplay() {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if (requested && requested[0] != '\0') return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool real = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    int code = parseArguments(argc, argv, &options);
    if (code == -1) return 0;
    if (code != 0) return code;

    if (!options.headless && !haveDisplay()) {
        std::fprintf(stderr, "quillane: no display to open a window on (use --headless to run without one)\n");
        return 1;
    }

    setUpFiles(argv[0]);

    // --level N opens level selection and plays level N straight over it, so that quitting the
    // level lands on the list as it would after choosing the level by hand.
    const int level = options.level;
    AppDelegate app([level]() -> tern::Scene* {
        if (level <= 0) return WelcomScene::create();
        LevelScene* selection = LevelScene::create();
        if (!selection) return nullptr;
        selection->scheduleOnce(
            [selection, level](float) {
                GameManager::getInstance()->selectCurrentLevel(level);
                GameManager::getInstance()->setLevelScene(selection);
                if (tern::Scene* game = MainScene::create()) tern::Director::getInstance()->pushScene(game);
            },
            0.f, "start-level");
        return selection;
    });

    tern::RunOptions run;
    run.headless = options.headless;
    run.maxFrames = options.frames;
    run.screenshotPath = options.screenshot;
    return app.run(run);
}
