/*
 * Reads and writes input recordings as lines of text. When reading, load pulls a whole regular
 * file into memory and hands it to parse, which resets the object and runs a Parser over the
 * lines: first the magic line, then the header up to "begin", then the inputs, then an optional
 * "end". Each line is split into words, checked and stored at once, and the first bad line stops
 * the run with a message. When writing, headerText, inputLine and endLine produce the lines that
 * the Parser takes, and toText joins them. Both directions share the name tables, the float
 * helpers and the escaping, so a change to one side needs the same change on the other.
 */
#include "input/InputRecording.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tern {

namespace {

struct KeyNameEntry {
    KeyCode code;
    const char* name;
};

// Used in both directions, by keyName and keyFromName. A key without an entry is still recorded,
// as its decimal code, so an entry added here changes only how the key is spelled in new files;
// the number is still read.
constexpr KeyNameEntry KEY_NAMES[] = {
    {KeyCode::KEY_NONE, "none"},   {KeyCode::KEY_BACK, "back"},       {KeyCode::KEY_SPACE, "space"},
    {KeyCode::KEY_ENTER, "enter"}, {KeyCode::KEY_LEFT_ARROW, "left"}, {KeyCode::KEY_RIGHT_ARROW, "right"},
    {KeyCode::KEY_UP_ARROW, "up"}, {KeyCode::KEY_DOWN_ARROW, "down"}, {KeyCode::KEY_OTHER, "other"},
};

struct InputName {
    InputEvent::Kind kind;
    const char* name;
};

// The words that stand for each kind of input in a file; inputName and Parser::input both use
// them. A new kind needs an entry here, a case in Parser::input, and one in inputLine if it
// carries arguments. "end" cannot be a name here, since the parser takes that word for the end
// line first.
constexpr InputName INPUT_NAMES[] = {
    {InputEvent::Kind::TouchBegan, "touch-down"},
    {InputEvent::Kind::TouchMoved, "touch-move"},
    {InputEvent::Kind::TouchEnded, "touch-up"},
    {InputEvent::Kind::TouchCancelled, "touch-cancel"},
    {InputEvent::Kind::KeyPressed, "key-down"},
    {InputEvent::Kind::KeyReleased, "key-up"},
    {InputEvent::Kind::Background, "background"},
    {InputEvent::Kind::Foreground, "foreground"},
    {InputEvent::Kind::WindowSize, "window"},
    {InputEvent::Kind::DialogAnswer, "answer"},
    {InputEvent::Kind::Scroll, "scroll"},
    {InputEvent::Kind::FocusLost, "focus-lost"},
    {InputEvent::Kind::FocusGained, "focus-gained"},
};

const char* inputName(InputEvent::Kind kind) {
    for (const InputName& entry : INPUT_NAMES)
        if (entry.kind == kind) return entry.name;
    // Reached only by a kind without an entry; no entry is called "?", so the parser refuses such
    // a line as an unknown input.
    return "?";
}

// Cuts at runs of spaces and tabs, so no word is ever empty: "12  key-down left" gives three
// words, and a blank line gives none. The parser relies on this when it looks at words[0][0].
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// True only if the whole text is a decimal number within minimum..maximum, both included. "12x"
// fails because reading stops before the end, and a number too large for a long fails through the
// error code. *value may already be overwritten when the range test fails, so callers use it only
// after true.
bool parseWhole(const std::string& text, long minimum, long maximum, long* value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') return false;
    auto [stop, error] = std::from_chars(begin, end, *value);
    return error == std::errc() && stop == end && *value >= minimum && *value <= maximum;
}

#ifndef __EMSCRIPTEN__
// Takes the text only if all of it was read: "0x10" stops at the x and is refused. "inf" and "nan"
// are spellings from_chars knows, so the isfinite test is what keeps them out.
bool parseFloat(const std::string& text, float* value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [stop, error] = std::from_chars(begin, end, *value, std::chars_format::general);
    return error == std::errc() && stop == end && std::isfinite(*value);
}

// Without a precision, to_chars writes the shortest text that reads back to the same float, so a
// position survives writing and reading unchanged.
std::string formatFloat(float value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}
#else
// The browser's C++ library has no floating-point from_chars/to_chars. strtof and printf read
// and write the same text there (a browser build only has the "C" locale): strtof's extras
// that from_chars refuses (leading blanks, '+', hexadecimal) are refused first, and the shortest
// digits that read back to the same float are written.
bool parseFloat(const std::string& text, float* value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+' ||
        text.find_first_of("xX") != std::string::npos)
        return false;
    // strtof sets errno when a number is out of range but does not clear it on success, so an old
    // error would make a good number look bad.
    errno = 0;
    char* stop = nullptr;
    *value = std::strtof(text.c_str(), &stop);
    return errno == 0 && stop == text.c_str() + text.size() && std::isfinite(*value);
}

std::string formatFloat(float value) {
    char buffer[64];
    // Nine significant digits are enough to tell any two floats apart, so the loop needs to go no
    // further. For 0.1f the first try, "0.1", already reads back equal and ends it.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return buffer;
}
#endif

// Bytes that may stand unescaped in a word. Blanks are out because splitWords cuts at them, and
// '%' because it starts an escape.
bool isPlainByte(unsigned char c) { return c > ' ' && c < 0x7f && c != '%'; }

// The cut to 40 bytes comes before escaping, so the piece shown can grow to 120 characters, three
// for each escaped byte, plus the dots.
std::string describe(const std::string& word) {
    // Garbage may be long or hold control bytes; show a short, printable piece of it.
    std::string shown = InputRecording::escape(word.substr(0, 40));
    if (word.size() > 40) shown += "...";
    return "\"" + shown + "\"";
}

// Fills one recording from one text. The stage and the remembered frame, window size and header
// keys are never reset, so each text needs a new Parser. After a failure the recording keeps
// whatever was stored before the bad line.
class Parser {
public:
    Parser(InputRecording* out, std::string* error, const InputRecording::Expect& expect)
        : out_(out), error_(error), expect_(expect) {}

    bool run(const std::string& text) {
        if (text.find('\0') != std::string::npos) {
            const size_t at = text.find('\0');
            return failAt(1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'),
                          "holds a NUL byte: this is not a text recording");
        }
        size_t pos = 0;
        long lineNumber = 0;
        // A newline at the very end of the text starts no further line: for "a\nb\n" the position
        // reaches the size after "b" and the loop ends with lineNumber 2. Skipped lines are
        // counted too, so messages match what an editor shows.
        while (pos < text.size()) {
            size_t newline = text.find('\n', pos);
            std::string line = text.substr(pos, newline == std::string::npos ? std::string::npos : newline - pos);
            pos = newline == std::string::npos ? text.size() : newline + 1;
            ++lineNumber;
            // Lets files with CRLF line ends through; otherwise the carriage return would stick to
            // the last word and spoil it.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::vector<std::string> words = splitWords(line);
            // Blank lines and comments are skipped at every stage, so the comment line
            // InputRecorder writes above the header does no harm, and such lines may also follow
            // "end".
            if (words.empty() || words[0][0] == '#') continue;
            // A last input line without its newline is where a crash cut the file: "12 touch-down
            // 0 320 41" may have been 414. Only a whole end line is taken from there.
            if (newline == std::string::npos && stage_ == Stage::Inputs && !(words.size() == 2 && words[1] == "end"))
                continue;
            if (!handle(lineNumber, words)) return false;
        }
        return finish(lineNumber);
    }

private:
    // The stage only moves forward, one step at a time: a good magic line, then "begin", then an
    // "end" line.
    enum class Stage { Magic, Header, Inputs, Ended };

    bool failAt(long line, const std::string& message) {
        *error_ = "line " + std::to_string(line) + ": " + message;
        return false;
    }
    bool fail(const std::string& message) {
        *error_ = message;
        return false;
    }

    // The stage alone decides how a line is read, so "window" means the starting size in the
    // header and a resize among the inputs only when a frame number stands before it.
    bool handle(long line, const std::vector<std::string>& words) {
        switch (stage_) {
            case Stage::Magic:
                return magic(line, words);
            case Stage::Header:
                return header(line, words);
            case Stage::Inputs:
                return input(line, words);
            case Stage::Ended:
                return failAt(line, "nothing may follow the \"end\" line");
        }
        return false;
    }

    bool magic(long line, const std::vector<std::string>& words) {
        if (words[0] != InputRecording::MAGIC)
            return failAt(line, std::string("not a Quillane recording (it should start with \"") +
                                    InputRecording::MAGIC + " " + std::to_string(InputRecording::FORMAT_VERSION) +
                                    "\")");
        long version = 0;
        // The version is first read within a wide range, so that a recording of another version
        // gets the message naming both versions and not the one about a malformed number.
        if (words.size() != 2 || !parseWhole(words[1], 1, 1000000, &version))
            return failAt(line, "the format version must be one whole number");
        if (version != InputRecording::FORMAT_VERSION)
            return failAt(line, "format version " + std::to_string(version) + "; this program reads version " +
                                    std::to_string(InputRecording::FORMAT_VERSION));
        out_->formatVersion = static_cast<int>(version);
        stage_ = Stage::Header;
        return true;
    }

    // Refuses a second line with the same key. The list it builds is also what "begin" searches
    // for missing lines, so a required key must pass through here.
    bool once(long line, const std::string& key) {
        if (std::find(seen_.begin(), seen_.end(), key) != seen_.end())
            return failAt(line, "\"" + key + "\" is given twice");
        seen_.push_back(key);
        return true;
    }

    // Handles the lines between the magic line and "begin", which may come in any order. Values go
    // straight into the recording once checked; "setting" is the only key that may appear more
    // than once, each time with another name.
    bool header(long line, const std::vector<std::string>& words) {
        const std::string& key = words[0];
        long a = 0, b = 0;
        if (key == "game") {
            if (!once(line, key)) return false;
            if (words.size() != 2 || !isPrintableWord(words[1]))
                return failAt(line, "\"game\" takes the game's version, one word");
            out_->gameVersion = words[1];
        } else if (key == "level") {
            if (!once(line, key)) return false;
            if (words.size() != 2 || !parseWhole(words[1], 0, InputRecording::MAX_LEVEL, &a))
                return failAt(line, "\"level\" takes a level number from 0 (the title screen) to " +
                                        std::to_string(InputRecording::MAX_LEVEL));
            // The range test above guards the format's own limit; this one guards the limit of the
            // game that is to play it. Level 0, the title screen, passes as long as maxLevel is
            // not negative.
            if (a > expect_.maxLevel)
                return failAt(line, "starts at level " + std::to_string(a) + "; this game has levels 1 to " +
                                        std::to_string(expect_.maxLevel));
            out_->startLevel = a;
        } else if (key == "design" || key == "window") {
            if (!once(line, key)) return false;
            if (words.size() != 3 || !parseWhole(words[1], 1, InputRecording::MAX_WINDOW, &a) ||
                !parseWhole(words[2], 1, InputRecording::MAX_WINDOW, &b))
                return failAt(line, "\"" + key + "\" takes a width and a height, whole numbers from 1 to " +
                                        std::to_string(InputRecording::MAX_WINDOW));
            // Each side has passed on its own, but two long sides can still exceed the pixel
            // limit. The design size is not held to that limit.
            if (key == "window" && !InputRecording::windowSizeAllowed(a, b))
                return failAt(line, "the window " + std::to_string(a) + "x" + std::to_string(b) +
                                        " is larger than any display gives: " + windowLimit());
            // An expected design width of 0 means the caller has no requirement, and then any
            // design size within the limits is taken.
            if (key == "design" && expect_.designWidth > 0 && (a != expect_.designWidth || b != expect_.designHeight))
                return failAt(line, "recorded with the design size " + std::to_string(a) + "x" + std::to_string(b) +
                                        "; this game is " + std::to_string(expect_.designWidth) + "x" +
                                        std::to_string(expect_.designHeight));
            if (key == "design") {
                out_->designWidth = static_cast<int>(a);
                out_->designHeight = static_cast<int>(b);
            } else {
                out_->windowWidth = static_cast<int>(a);
                out_->windowHeight = static_cast<int>(b);
            }
        } else if (key == "random") {
            if (!once(line, key)) return false;
            // Exactly 12 digits, so leading zeros must be written. At 4 bits a digit that is 48
            // bits, which keeps parseHex48 from overflowing its 64-bit value.
            if (words.size() != 2 || words[1].size() != 12 || !parseHex48(words[1], &out_->randomState))
                return failAt(line, "\"random\" takes the random state as 12 hexadecimal digits");
        } else if (key == "setting") {
            std::string name, value;
            // The value may be empty, written as a lone "%", but the name may not.
            if (words.size() != 3 || !InputRecording::unescape(words[1], &name) || name.empty() ||
                !InputRecording::unescape(words[2], &value))
                return failAt(line, "\"setting\" takes a key and a value (spaces and odd bytes as %XX)");
            // Names are compared after unescaping, so "ab" and "a%62" count as the same setting.
            for (const auto& existing : out_->settings)
                if (existing.first == name) return failAt(line, "setting " + describe(name) + " is given twice");
            out_->settings.emplace_back(name, value);
        } else if (key == "begin") {
            if (words.size() != 1) return failAt(line, "\"begin\" stands alone on its line");
            // "design" and "window" must be known before the first input, because the allowed
            // range of touch positions is worked out from them.
            for (const char* required : {"game", "level", "design", "window", "random"})
                if (std::find(seen_.begin(), seen_.end(), required) == seen_.end())
                    return failAt(line, std::string("the header has no \"") + required + "\" line");
            stage_ = Stage::Inputs;
            // A working copy that follows window inputs, so the recording's own windowWidth and
            // windowHeight keep the size at the start.
            windowWidth_ = out_->windowWidth;
            windowHeight_ = out_->windowHeight;
        } else {
            return failAt(line, "unknown header line " + describe(key));
        }
        return true;
    }

    static std::string windowLimit() {
        return "at most " + std::to_string(InputRecording::MAX_WINDOW) + " a side and " +
               std::to_string(InputRecording::MAX_WINDOW_PIXELS) + " pixels";
    }

    // Bytes from 0x80 up are refused whether char is signed or not: as negative values they fail
    // the first test, as large ones the second.
    static bool isPrintableWord(const std::string& word) {
        return std::all_of(word.begin(), word.end(), [](char c) { return c > ' ' && c < 0x7f; });
    }

    static bool parseHex48(const std::string& text, uint64_t* value) {
        uint64_t v = 0;
        for (char c : text) {
            int digit = 0;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            // Each digit moves the earlier ones up by 4 bits: "1f" gives 1, then 1 * 16 + 15 = 31.
            v = v * 16 + static_cast<uint64_t>(digit);
        }
        *value = v;
        return true;
    }

    // Reads "frame name arguments". The event is built in a local and added only after every check
    // has passed, so the list of inputs never holds half of one.
    bool input(long line, const std::vector<std::string>& words) {
        long frame = 0;
        if (!parseWhole(words[0], 0, InputRecording::MAX_FRAME, &frame))
            return failAt(line, "the frame number " + describe(words[0]) + " is not a whole number from 0 to " +
                                    std::to_string(InputRecording::MAX_FRAME));
        // Several inputs may share a frame, so an equal number is fine. The end line passes
        // through this test too and cannot lie before the last input.
        if (frame < lastFrame_)
            return failAt(line, "frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame_) +
                                    ": frame numbers must not go backwards");
        if (words.size() < 2) return failAt(line, "frame " + std::to_string(frame) + " has no input after it");
        const std::string& name = words[1];
        const size_t args = words.size() - 2;

        // Looked for before the table because it is no input: it sets the final frame and adds
        // nothing to the list.
        if (name == "end") {
            if (args != 0) return failAt(line, "\"end\" takes no more than its frame number");
            out_->endFrame = frame;
            stage_ = Stage::Ended;
            return true;
        }

        const InputName* found = nullptr;
        for (const InputName& entry : INPUT_NAMES)
            if (name == entry.name) found = &entry;
        if (!found) return failAt(line, "unknown input " + describe(name));

        RecordedInput recorded;
        recorded.frame = frame;
        InputEvent& e = recorded.event;
        e.kind = found->kind;
        switch (found->kind) {
            case InputEvent::Kind::TouchBegan:
            case InputEvent::Kind::TouchMoved:
            case InputEvent::Kind::TouchEnded:
            case InputEvent::Kind::TouchCancelled: {
                long id = 0;
                if (args != 3) return failAt(line, "\"" + name + "\" takes a touch id and x and y in design units");
                if (!parseWhole(words[2], 0, InputRecording::MAX_TOUCH_ID, &id))
                    return failAt(line, "the touch id " + describe(words[2]) + " is not a whole number from 0 to " +
                                            std::to_string(InputRecording::MAX_TOUCH_ID));
                if (!parseFloat(words[3], &e.location.x) || !parseFloat(words[4], &e.location.y))
                    return failAt(line, "the touch position must be two finite numbers");
                // Uses the window size in force at this line, not the one in the header, so a
                // touch after a resize is measured against the new window.
                const Rect bounds =
                    InputRecording::touchBounds(out_->designWidth, out_->designHeight, windowWidth_, windowHeight_);
                if (!bounds.containsPoint(e.location))
                    return failAt(line, "the touch position (" + words[3] + ", " + words[4] +
                                            ") is out of range: it must lie within " + formatFloat(bounds.getMinX()) +
                                            ".." + formatFloat(bounds.getMaxX()) + " on both axes");
                e.touchId = static_cast<int>(id);
                break;
            }
            case InputEvent::Kind::KeyPressed:
            case InputEvent::Kind::KeyReleased:
                if (args != 1 || !InputRecording::keyFromName(words[2], &e.key))
                    return failAt(line, "\"" + name + "\" takes one key: a key name or a key code from 0 to 1000000");
                break;
            case InputEvent::Kind::WindowSize: {
                long w = 0, h = 0;
                if (args != 2 || !parseWhole(words[2], 1, InputRecording::MAX_WINDOW, &w) ||
                    !parseWhole(words[3], 1, InputRecording::MAX_WINDOW, &h))
                    return failAt(line, "\"window\" takes a width and a height, whole numbers from 1 to " +
                                            std::to_string(InputRecording::MAX_WINDOW));
                if (!InputRecording::windowSizeAllowed(w, h))
                    return failAt(line, "the window " + std::to_string(w) + "x" + std::to_string(h) +
                                            " is larger than any display gives: " + windowLimit());
                e.width = static_cast<int>(w);
                e.height = static_cast<int>(h);
                // Must follow the checks above and come before the next line is read: the touches
                // that follow are tested against this size.
                windowWidth_ = e.width;
                windowHeight_ = e.height;
                break;
            }
            case InputEvent::Kind::DialogAnswer:
                if (args != 1 || (words[2] != "yes" && words[2] != "no"))
                    return failAt(line, "\"answer\" takes yes or no");
                e.answer = words[2] == "yes";
                break;
            case InputEvent::Kind::Scroll:
                // The limit holds in both directions, since the steps are negative when scrolling
                // toward the player.
                if (args != 1 || !parseFloat(words[2], &e.amount) || std::fabs(e.amount) > 1000000.f)
                    return failAt(line, "\"scroll\" takes one finite number of wheel steps");
                break;
            case InputEvent::Kind::Background:
            case InputEvent::Kind::Foreground:
            case InputEvent::Kind::FocusLost:
            case InputEvent::Kind::FocusGained:
                if (args != 0) return failAt(line, "\"" + name + "\" takes nothing after it");
                break;
        }
        // Only an accepted input moves this on; finish uses it to place the end of a recording
        // that has no end line.
        lastFrame_ = frame;
        out_->inputs.push_back(recorded);
        return true;
    }

    // Called once the text has run out; the stage reached tells whether that is acceptable. A file
    // that stops before "begin" is refused, while one that stops among its inputs is still
    // playable.
    bool finish(long lastLine) {
        switch (stage_) {
            case Stage::Magic:
                return fail("empty: not a Quillane recording");
            case Stage::Header:
                return failAt(lastLine, "truncated: the file ends inside its header, before \"begin\"");
            case Stage::Inputs:
                // Cut short by a crash: what was recorded plays, up to the frame of the last input.
                out_->cutShort = true;
                // One past the last input's frame, so that frame is still inside the recording: a
                // last input at frame 12 gives 13. With no inputs there is nothing to play and the
                // end is 0.
                out_->endFrame = out_->inputs.empty() ? 0 : lastFrame_ + 1;
                return true;
            case Stage::Ended:
                return true;
        }
        return false;
    }

    // Both pointers belong to the caller and must outlive the parser; error_ is written without a
    // null test, which is why parse puts in a string of its own when it is given none.
    InputRecording* out_;
    std::string* error_;
    InputRecording::Expect expect_;
    Stage stage_ = Stage::Magic;
    // Header keys met so far, except "setting" lines, which are compared by name in the recording
    // itself.
    std::vector<std::string> seen_;
    long lastFrame_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
};

}  // namespace

// Everything the object held is dropped first, even if the text then turns out to be bad. On false
// the contents are incomplete and should not be played.
bool InputRecording::parse(const std::string& text, std::string* error, const Expect& expect) {
    std::string ignored;
    if (!error) error = &ignored;
    *this = InputRecording();
    return Parser(this, error, expect).run(text);
}

// The product is taken as long long because long has only 32 bits on some platforms, where two
// long sides could overflow it.
bool InputRecording::windowSizeAllowed(long width, long height) {
    return width >= 1 && height >= 1 && width <= MAX_WINDOW && height <= MAX_WINDOW &&
           static_cast<long long>(width) * height <= MAX_WINDOW_PIXELS;
}

// Opens, checks and reads the file, then parses it. The size is tested twice: once from fstat, to
// refuse a large file without reading it, and once on the bytes that really arrived.
bool InputRecording::load(const std::string& path, std::string* error, const Expect& expect) {
    std::string ignored;
    if (!error) error = &ignored;
    const std::string tooLarge =
        path + ": too large for a recording (over " + std::to_string(expect.maxFileBytes >> 20) + " MB)";
    // Not blocking: a pipe or a device is refused below instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat info {};
    std::string text;
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) {
        *error = path + ": cannot be read (" + std::strerror(errno) + ")";
    } else if (!S_ISREG(info.st_mode)) {
        // Asked of the open descriptor and not of the path, so the answer is about the very file
        // that is read below.
        ok = false;
        *error = path + ": cannot be read (not a regular file)";
    } else if (static_cast<long long>(info.st_size) > expect.maxFileBytes) {
        ok = false;
        *error = tooLarge;
    } else {
        // The size said is only where the file was: it may still be growing. Reading stops one
        // byte past the limit whatever it becomes.
        const auto limit = static_cast<size_t>(expect.maxFileBytes);
        constexpr size_t CHUNK = 1 << 20;
        text.reserve(std::min(limit + 1, static_cast<size_t>(info.st_size) + 1));
        size_t have = 0;
        while (ok && have <= limit) {
            // The buffer grows by a chunk at a time but never beyond limit + 1. With a limit of 10
            // bytes it stops at 11, and that eleventh byte proves the file too long. While have <=
            // limit at least one byte is asked for, so a read of 0 can only mean the end of the
            // file.
            text.resize(std::min(limit + 1, have + CHUNK));
            const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                ok = false;
                *error = path + ": cannot be read (" + std::strerror(errno) + ")";
            } else if (got == 0) {
                break;
            } else {
                have += static_cast<size_t>(got);
            }
        }
        // Drops the part of the buffer that no read filled. Those bytes are zero, and the parser
        // would refuse the text for holding NUL bytes.
        text.resize(have);
        if (ok && have > limit) {
            ok = false;
            *error = tooLarge;
        }
    }
    ::close(fd);
    if (!ok) return false;
    std::string problem;
    if (!parse(text, &problem, expect)) {
        // "line N: ..." becomes "path:N: ...", the form editors jump to.
        if (problem.compare(0, 5, "line ") == 0)
            *error = path + ":" + problem.substr(5);
        else
            *error = path + ": " + problem;
        return false;
    }
    return true;
}

// Writes the lines Parser::header requires, then the settings, and closes with "begin", so inputs
// can follow directly. InputRecorder::open writes this at the start of a file.
std::string InputRecording::headerText() const {
    char random[16];
    // The mask keeps the low 48 bits, so there are never more than the 12 digits the parser
    // insists on, and the padding never leaves fewer: 31 becomes 00000000001f. With the final NUL
    // that takes 13 of the 16 bytes.
    std::snprintf(random, sizeof random, "%012llx", static_cast<unsigned long long>(randomState & 0xffffffffffffULL));
    std::string text = std::string(MAGIC) + " " + std::to_string(formatVersion) + "\n";
    text += "game " + (gameVersion.empty() ? std::string("unknown") : gameVersion) + "\n";
    text += "level " + std::to_string(startLevel) + "\n";
    text += "design " + std::to_string(designWidth) + " " + std::to_string(designHeight) + "\n";
    text += "window " + std::to_string(windowWidth) + " " + std::to_string(windowHeight) + "\n";
    text += std::string("random ") + random + "\n";
    for (const auto& [key, value] : settings) text += "setting " + escape(key) + " " + escape(value) + "\n";
    text += "begin\n";
    return text;
}

// The counterpart of Parser::input: the arguments must have the same number and order there. For
// example, a touch with id 1 at (320, 41.5) in frame 12 becomes "12 touch-down 1 320 41.5".
std::string InputRecording::inputLine(const RecordedInput& input) {
    const InputEvent& e = input.event;
    std::string line = std::to_string(input.frame) + " " + inputName(e.kind);
    switch (e.kind) {
        case InputEvent::Kind::TouchBegan:
        case InputEvent::Kind::TouchMoved:
        case InputEvent::Kind::TouchEnded:
        case InputEvent::Kind::TouchCancelled:
            line += " " + std::to_string(e.touchId) + " " + formatFloat(e.location.x) + " " + formatFloat(e.location.y);
            break;
        case InputEvent::Kind::KeyPressed:
        case InputEvent::Kind::KeyReleased:
            line += " " + keyName(e.key);
            break;
        case InputEvent::Kind::WindowSize:
            line += " " + std::to_string(e.width) + " " + std::to_string(e.height);
            break;
        case InputEvent::Kind::DialogAnswer:
            line += e.answer ? " yes" : " no";
            break;
        case InputEvent::Kind::Scroll:
            line += " " + formatFloat(e.amount);
            break;
        default:
            break;
    }
    // The newline marks the line as complete; the parser skips a last input line that lacks one.
    return line + "\n";
}

std::string InputRecording::endLine(long frame) { return std::to_string(frame) + " end\n"; }

// Always adds an end line, so a recording that was cut short reads back as one that ended at
// endFrame. Inputs must already be in frame order, as nothing is sorted here and the parser
// refuses a step backwards.
std::string InputRecording::toText() const {
    std::string text = headerText();
    for (const RecordedInput& input : inputs) text += inputLine(input);
    return text + endLine(endFrame);
}

Rect InputRecording::touchBounds(int designW, int designH, int windowW, int windowH) {
    // Sizes below 1 are raised to 1, which keeps the divisions below from dividing by zero.
    const float dw = static_cast<float>(std::max(1, designW));
    const float dh = static_cast<float>(std::max(1, designH));
    const float ww = static_cast<float>(std::max(1, windowW));
    const float wh = static_cast<float>(std::max(1, windowH));
    // Whatever the resolution policy, the visible area fits in a square of this side.
    const float side = std::max({dw, dh, wh * dw / ww, ww * dh / wh});
    // The square plus a margin of one side all round, for touches that leave the visible area.
    // With a 320x480 design in a 640x480 window the side is max(320, 480, 240, 640) = 640, so both
    // axes run from -640 to 1280.
    return Rect(-side, -side, 3 * side, 3 * side);
}

// Moves each axis separately to the nearest edge: within -640..1280, the point (2000, -700)
// becomes (1280, -640). The low edge is tested first, so a NaN has been replaced before the high
// test sees it.
Vec2 InputRecording::clampToBounds(const Rect& bounds, Vec2 p) {
    // NaN compares false everywhere; it lands on the low corner.
    if (!(p.x >= bounds.getMinX())) p.x = bounds.getMinX();
    if (!(p.x <= bounds.getMaxX())) p.x = bounds.getMaxX();
    if (!(p.y >= bounds.getMinY())) p.y = bounds.getMinY();
    if (!(p.y <= bounds.getMaxY())) p.y = bounds.getMaxY();
    return p;
}

std::string InputRecording::keyName(KeyCode code) {
    for (const KeyNameEntry& entry : KEY_NAMES)
        if (entry.code == code) return entry.name;
    return std::to_string(static_cast<int>(code));
}

// Takes what keyName writes, a name or a plain number. The number of a key that also has a name is
// accepted too. *code is left alone when the result is false.
bool InputRecording::keyFromName(const std::string& name, KeyCode* code) {
    for (const KeyNameEntry& entry : KEY_NAMES) {
        if (name == entry.name) {
            *code = entry.code;
            return true;
        }
    }
    long number = 0;
    if (!parseWhole(name, 0, 1000000, &number)) return false;
    *code = static_cast<KeyCode>(number);
    return true;
}

// Makes one word out of any bytes, as '%' and two hexadecimal digits where needed: "a b" becomes
// "a%20b". A real '%' becomes "%25", which leaves the lone "%" free to mean an empty text.
std::string InputRecording::escape(const std::string& raw) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : raw) {
        // Through unsigned char a byte such as 0xE9 gives the table positions 14 and 9; a negative
        // char would index outside the table.
        const auto c = static_cast<unsigned char>(ch);
        if (isPlainByte(c)) {
            out += ch;
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    // An empty value still needs a word on the line.
    return out.empty() ? std::string("%") : out;
}

// The reverse of escape, also taking lower-case digits. On false, raw may hold the part decoded so
// far.
bool InputRecording::unescape(const std::string& text, std::string* raw) {
    raw->clear();
    if (text == "%") return true;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c != '%') {
            // A byte that escape would have encoded is refused when it stands bare, so control
            // bytes and non-ASCII text cannot slip in unescaped.
            if (!isPlainByte(c)) return false;
            *raw += text[i];
            continue;
        }
        // Both digits must be there: in "a%4" the '%' is at 1 and the size is 3, so 1 + 2 >= 3
        // refuses it.
        if (i + 2 >= text.size()) return false;
        int value = 0;
        for (size_t k = i + 1; k <= i + 2; ++k) {
            const char h = text[k];
            // The first digit ends up as the high half: "%2F" gives 2, then 2 * 16 + 15 = 47, the
            // slash.
            value *= 16;
            if (h >= '0' && h <= '9')
                value += h - '0';
            else if (h >= 'A' && h <= 'F')
                value += h - 'A' + 10;
            else if (h >= 'a' && h <= 'f')
                value += h - 'a' + 10;
            else
                return false;
        }
        *raw += static_cast<char>(value);
        // Steps over the two digits; the loop's own increment steps over the '%'.
        i += 2;
    }
    return true;
}

}  // namespace tern
