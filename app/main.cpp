// The desktop program: reads the command line, sets up where data and assets live, and runs
// the game's application object.
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <SDL2/SDL.h>

#include "app/AppDelegate.h"
#include "app/DesktopHost.h"
#include "app/GameManager.h"
#include "app/SoundManager.h"
#include "playfield/MainScene.h"
#include "replay/ScratchDirectory.h"
#include "replay/Session.h"
#include "screens/BestResultsScene.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"
#include "tern.h"

namespace {

struct Options {
    bool headless = false;
    long frames = -1;
    std::string screenshot;
    int level = 0;        // 0: not given
    int fullscreen = -1;  // -1: as saved, 0: windowed, 1: fullscreen
    bool mute = false;
    std::string language;  // empty: the system's
    bool verbose = false;
    bool help = false;
    bool version = false;
    SessionOptions session;  // recording, replay, digest, bot, data directory
};

// One command-line option. valueName is null for a flag; apply checks and stores the value and
// returns what is wrong with it, or "" when it is fine.
struct OptionSpec {
    const char* name;
    // 0 when the option has no short form; printUsage and findOption both test for it.
    char shortName;
    const char* valueName;
    const char* help;
    std::function<std::string(const std::string& value, Options& options)> apply;
};

// A whole number in [minimum, maximum]; the error names the option and its range.
std::function<std::string(const std::string&, Options&)> number(const char* name, long minimum, long maximum,
                                                                std::function<void(Options&, long)> store) {
    return
        [name, minimum, maximum, store = std::move(store)](const std::string& text, Options& options) -> std::string {
            long value = 0;
            const char* begin = text.c_str();
            const char* end = begin + text.size();
            auto [stop, error] = std::from_chars(begin, end, value);
            if (error != std::errc() || stop != end || value < minimum || value > maximum) {
                if (maximum == LONG_MAX)
                    return std::string(name) + " must be a whole number from " + std::to_string(minimum);
                return std::string(name) + " must be " + std::to_string(minimum) + " to " + std::to_string(maximum);
            }
            store(options, value);
            return "";
        };
}

// A level number: levels past the last are read as the last and those before the first as the
// first, the same bound a saved level gets, and the terminal is told which level it will be.
std::function<std::string(const std::string&, Options&)> levelNumber() {
    return [](const std::string& text, Options& options) -> std::string {
        long long value = 0;
        const char* begin = text.c_str();
        const char* end = begin + text.size();
        auto [stop, error] = std::from_chars(begin, end, value);
        if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range) || text.empty())
            return "--level must be a whole number (levels are 1 to " + std::to_string(GameManager::kMaxLevel) + ")";
        if (error == std::errc::result_out_of_range) value = text[0] == '-' ? LLONG_MIN : LLONG_MAX;
        options.level = GameManager::boundLevel(value);
        if (options.level != value)
            std::fprintf(stderr, "quillane: there is no level %s; starting at level %d\n", text.c_str(), options.level);
        return "";
    };
}

std::function<std::string(const std::string&, Options&)> path(const char* name,
                                                              std::function<void(Options&, const std::string&)> store) {
    return [name, store = std::move(store)](const std::string& value, Options& options) -> std::string {
        if (value.empty()) return std::string(name) + " needs a file or directory name";
        store(options, value);
        return "";
    };
}

std::function<std::string(const std::string&, Options&)> flag(std::function<void(Options&)> set) {
    return [set = std::move(set)](const std::string&, Options& options) -> std::string {
        set(options);
        return "";
    };
}

// Adding an option is one entry here; --help lists them in this order.
const std::vector<OptionSpec>& optionTable() {
    static const std::vector<OptionSpec> table = {
        {"--help", 'h', nullptr, "show this help and exit", flag([](Options& o) { o.help = true; })},
        {"--version", 'V', nullptr, "show the version and exit", flag([](Options& o) { o.version = true; })},
        {"--level", 0, "N", "start at level N", levelNumber()},
        {"--fullscreen", 0, nullptr, "start in fullscreen (F11 or Alt+Enter toggles it)",
         flag([](Options& o) { o.fullscreen = 1; })},
        {"--windowed", 0, nullptr, "start in a window", flag([](Options& o) { o.fullscreen = 0; })},
        {"--mute", 0, nullptr, "no sound for this run (M toggles sound and keeps it)",
         flag([](Options& o) { o.mute = true; })},
        {"--language", 0, "LANG", "show the texts in LANG (en, de or fr; default: the system's language)",
         [](const std::string& value, Options& o) -> std::string {
             if (value.empty()) return "--language needs a language, such as en, de or fr";
             o.language = value;
             return "";
         }},
        {"--verbose", 0, nullptr, "also write the log to the terminal", flag([](Options& o) { o.verbose = true; })},
        {"--headless", 0, nullptr, "run without a window (offscreen video, no sound device)",
         flag([](Options& o) { o.headless = true; })},
        {"--frames", 0, "N", "quit after N frames",
         number("--frames", 0, LONG_MAX, [](Options& o, long v) { o.frames = v; })},
        {"--screenshot", 0, "FILE", "save the last frame as a PNG file",
         [](const std::string& value, Options& o) -> std::string {
             if (value.empty()) return "--screenshot needs a file name";
             o.screenshot = value;
             return "";
         }},
        {"--record", 0, "FILE", "record everything the game receives to FILE (docs/recording.md)",
         path("--record", [](Options& o, const std::string& v) { o.session.recordPath = v; })},
        {"--replay", 0, "FILE", "play a recording back exactly (saved progress is left alone)",
         path("--replay", [](Options& o, const std::string& v) { o.session.replayPath = v; })},
        {"--digest", 0, nullptr, "with --replay or --bot: print a hash of the game every 60 frames and at the end",
         flag([](Options& o) { o.session.digest = true; })},
        {"--bot", 0, nullptr, "let the built-in player play (from --level N, default 1), one line per level",
         flag([](Options& o) { o.session.bot = true; })},
        {"--levels", 0, "K", "with --bot: play K levels",
         number("--levels", 1, GameManager::kMaxLevel,
                [](Options& o, long v) { o.session.levels = static_cast<int>(v); })},
        {"--random", 0, "HEX",
         "with --bot: start the random stream (the balls' places) from this 48-bit state, 12 hex digits "
         "as a recording's random line",
         [](const std::string& value, Options& o) -> std::string {
             uint64_t state = 0;
             const char* end = value.c_str() + value.size();
             auto [stop, error] = std::from_chars(value.c_str(), end, state, 16);
             if (value.size() != 12 || error != std::errc() || stop != end)
                 return "--random must be 12 hexadecimal digits";
             o.session.randomState = static_cast<int64_t>(state);
             return "";
         }},
        {"--data-dir", 0, "DIR", "keep saved progress in DIR (replays and the bot use a scratch one otherwise)",
         path("--data-dir", [](Options& o, const std::string& v) { o.session.dataDir = v; })},
    };
    return table;
}

std::string dataDirectory() {
    const char* dataDir = std::getenv("QUILLANE_DATA_DIR");
    // An empty variable counts as unset. The help text and setUpFiles both ask here, so the place
    // printed is the one used when nothing overrides it.
    return (dataDir && dataDir[0] != '\0') ? dataDir : tern::FileUtils::defaultDataDirectory("quillane");
}

// $XDG_STATE_HOME/quillane/quillane.log, else ~/.local/state/quillane/quillane.log.
std::string logFilePath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative path is ignored and HOME is tried next. With neither usable the result is empty,
    // which setUpLog takes as having no log file.
    if (state && state[0] == '/') return std::string(state) + "/quillane/quillane.log";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.local/state/quillane/quillane.log";
    return "";
}

// Every key in one line, for a player who reads no further.
constexpr const char* KEYS_LINE =
    "arrows/WASD steer, P pause, R restart, Esc back, M sound, N music, F11 fullscreen, Enter press";

void printUsage(FILE* out) {
    std::fputs("Usage: quillane [options]\n", out);
    std::fprintf(out, "Keys: %s\n\nOptions:\n", KEYS_LINE);
    for (const OptionSpec& option : optionTable()) {
        std::string names = option.shortName ? std::string("-") + option.shortName + ", " : std::string("    ");
        names += option.name;
        if (option.valueName) names += std::string("=") + option.valueName;
        std::fprintf(out, "  %-22s %s\n", names.c_str(), option.help);
    }
    std::fputs(
        "  Values may also follow as the next word: --level 5.\n"
        "\n"
        "Controls:\n"
        "  drag with the mouse or a finger, arrow keys or WASD\n"
        "                         steer the runner (one swipe per key press)\n"
        "  P, Pause or Space      pause and resume a level\n"
        "  Esc                    pause menu in a level (twice: leave it, asked first once\n"
        "                         something is cut; Esc or B then stays); back on other screens\n"
        "  R                      restart the level (asked first once something is cut)\n"
        "  M                      sound off and on (the speaker on the title and the pause menu)\n"
        "  N                      music off and on\n"
        "  F11 or Alt+Enter       fullscreen and back\n"
        "  arrows, Enter, Space   move between buttons and press the highlighted one\n"
        "  mouse wheel, Page Up and Page Down\n"
        "                         scroll level selection (up from its top row: its quit button)\n"
        "  gamepad                d-pad or left stick steer and move between buttons, A presses,\n"
        "                         B goes back, Start pauses\n"
        "\n",
        out);
    std::fprintf(out, "Progress is saved in %s/%s\n", dataDirectory().c_str(), tern::UserDefault::FILE_NAME);
    const std::string log = logFilePath();
    if (!log.empty()) std::fprintf(out, "The log is kept in %s\n", log.c_str());
    std::fputs(
        "Environment: QUILLANE_DATA_DIR (where progress is saved), QUILLANE_ASSETS (asset directory),\n"
        "  QUILLANE_LOG=stderr (log to the terminal)\n",
        out);
}

int badUsage(const std::string& message) {
    std::fprintf(stderr, "quillane: %s\n", message.c_str());
    std::fputs("Usage: quillane [options]   (quillane --help lists them)\n", stderr);
    // parseArguments passes this 2 on and main exits with it; it must differ from 0 (run) and -1
    // (done).
    return 2;
}

const OptionSpec* findOption(const std::string& name) {
    for (const OptionSpec& option : optionTable()) {
        if (name == option.name) return &option;
        // A short name must be the whole word, so "-hV" is not read as two flags but reported as
        // unknown.
        if (option.shortName && name.size() == 2 && name[0] == '-' && name[1] == option.shortName) return &option;
    }
    return nullptr;
}

// 0: run; -1: done (after --help or --version); otherwise the exit code of a bad command line.
int parseArguments(int argc, char** argv, Options* options) {
    // Options apply from left to right and the first error ends the parse. A repeated setting is
    // overwritten by the later one: "--fullscreen --windowed" starts in a window.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasInlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // Only the first equals sign splits, so "--record=a=b" gives the value "a=b". Short
            // options are not split at all.
            size_t equals = arg.find('=');
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                arg.resize(equals);
                // Kept apart from value so that "--record=" counts as an empty value and does not
                // swallow the next word.
                hasInlineValue = true;
            }
        }
        const OptionSpec* option = arg.size() > 1 && arg[0] == '-' ? findOption(arg) : nullptr;
        if (!option) {
            if (arg.size() > 1 && arg[0] == '-') return badUsage("unknown option \"" + arg + "\"");
            return badUsage("unexpected argument \"" + arg + "\"");
        }
        if (!option->valueName && hasInlineValue) return badUsage(arg + " takes no value");
        if (option->valueName && !hasInlineValue) {
            if (i + 1 >= argc) return badUsage(arg + " needs a value (" + option->valueName + ")");
            // The next word is taken even when it starts with a dash: in "--level --mute" the
            // level gets "--mute" and its apply function refuses it.
            value = argv[++i];
        }
        std::string problem = option->apply(value, *options);
        if (!problem.empty()) return badUsage(problem);
    }
    // Acted on only after the whole line has parsed, so a mistake anywhere wins over --help, and
    // --help wins over --version.
    if (options->help) {
        printUsage(stdout);
        return -1;
    }
    if (options->version) {
        std::printf("quillane %s\n", QUILLANE_VERSION);
        return -1;
    }
    return 0;
}

std::string executableDirectory(const char* argv0) {
    std::error_code ec;
    // The link names the running binary itself, however it was started; argv[0] may be a bare name
    // found through PATH. It is used only when the link cannot be read, and is then resolved
    // against the current directory.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path().string();
}

void setUpFiles(const char* argv0, const std::string& dataDir) {
    tern::FileUtils* files = tern::FileUtils::getInstance();
    // A directory chosen by the session takes precedence; an empty one means the usual place.
    std::string writable = dataDir.empty() ? dataDirectory() : dataDir;
    // Failure is not fatal: the game goes on without saving. setUpLog must have run before this,
    // so that the message reaches the log.
    if (!tern::FileUtils::createDirectories(writable))
        tern::log("Data directory \"%s\" could not be created; progress will not be saved", writable.c_str());
    files->setWritablePath(writable);

    const char* assets = std::getenv("QUILLANE_ASSETS");
    if (assets && assets[0] != '\0') {
        // This replaces both default places rather than adding to them.
        files->addSearchPath(assets);
    } else {
        // Installed: the data directory at its place from the program's (../share/quillane);
        // in a build tree: the assets link beside the program.
        const std::string self = executableDirectory(argv0);
        files->addSearchPath(self + "/" + QUILLANE_DATA_FROM_BIN);
        files->addSearchPath(self + "/assets");
    }
}

// The log goes to its file; to the terminal only when asked (--verbose, QUILLANE_LOG=stderr).
void setUpLog(bool verbose) {
    const char* where = std::getenv("QUILLANE_LOG");
    const bool toTerminal = verbose || (where && std::strcmp(where, "stderr") == 0);
    tern::setLogToStderr(toTerminal);
    const std::string path = logFilePath();
    if (path.empty() || !tern::setLogFile(path)) {
        const int problem = errno;
        // With nowhere to keep it, the log goes to the terminal rather than nowhere.
        tern::setLogToStderr(true);
        if (!path.empty())
            tern::log("Log file \"%s\" could not be opened (%s); the log goes to the terminal only", path.c_str(),
                      problem == ELOOP ? "it is a symbolic link" : std::strerror(problem));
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
    // Kept open for the game: starting the video a second time could meet a display that no
    // longer answers (a loaded machine, a server restarting) and fall back after all.
    if (!real) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    int code = parseArguments(argc, argv, &options);
    if (code == -1) return 0;
    if (code != 0) return code;

    // A bad replay file or a clash of options stops here: no window, no saved progress touched.
    options.session.level = options.level;
    Session session;
    std::string problem;
    if (!session.prepare(options.session, &problem)) {
        std::fprintf(stderr, "quillane: %s\n", problem.c_str());
        return 2;
    }
    // Runs that were killed left their scratch directories behind.
    ScratchDirectory::removeAbandoned(ScratchDirectory::temporaryFolder());
    if (!session.notice().empty()) std::fprintf(stderr, "quillane: %s\n", session.notice().c_str());

    // Before the display probe, which may start the video the window will use.
    tern::Application::nameWindows(AppDelegate::appId());
    if (!options.headless && !haveDisplay()) {
        std::fprintf(stderr, "quillane: no display to open a window on (use --headless to run without one)\n");
        return 1;
    }

    setUpLog(options.verbose);
    tern::log("quillane %s starting", QUILLANE_VERSION);
    const std::string dataDir = session.dataDirectory(&problem);
    if (!problem.empty()) {
        std::fprintf(stderr, "quillane: %s\n", problem.c_str());
        return 1;
    }
    setUpFiles(argv[0], dataDir);
    const std::vector<std::string> languages =
        options.language.empty() ? tern::MessageCatalogue::environmentPreferences() : std::vector{options.language};
    tern::log("Texts in %s", tern::MessageCatalogue::getInstance()->chooseLanguage(languages).c_str());
    // The leaderboard button shows the best results kept on this machine.
    DesktopHost::setHandler("showLeaderBoard", [] { BestResultsScene::show(); });
    if (options.mute) SoundManager::getInstance()->muteForThisRun();

    // --level N opens level selection and plays level N straight over it, so that quitting the
    // level lands on the list as it would after choosing the level by hand.
    const int level = session.startLevel();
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
    if (!session.attach(&app, &problem)) {
        std::fprintf(stderr, "quillane: %s\n", problem.c_str());
        return session.finish(1);
    }

    tern::RunOptions run = AppDelegate::runOptions();
    run.headless = options.headless;
    run.maxFrames = options.frames;
    run.screenshotPath = options.screenshot;
    if (options.fullscreen >= 0) run.fullscreen = options.fullscreen == 1;
    // Without a window, the design's own size, whatever window was kept.
    if (options.headless) {
        run.windowWidth = run.windowHeight = 0;
        run.fitWindowToDisplay = false;
    }
    // A replay plays in the window it was recorded in, whatever was saved.
    int recordedWidth = 0, recordedHeight = 0;
    session.windowSize(&recordedWidth, &recordedHeight);
    if (recordedWidth > 0) {
        run.windowWidth = recordedWidth;
        run.windowHeight = recordedHeight;
        run.fitWindowToDisplay = false;
        run.fullscreen = false;
    }
    const int ran = app.run(run);
    if (!app.startFailure().empty()) std::fprintf(stderr, "quillane: %s\n", app.startFailure().c_str());
    return session.finish(ran);
}
