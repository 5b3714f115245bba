// A recorded game: a header (format version, game version, starting level, design size,
// window size, the C library's random stream state and the saved settings at the start), then
// every input event with the frame it arrived before, then the frame the run ended on.
//
// The file is plain text, one item a line, so that a person can read and edit it; the
// format is described in docs/recording.md. Parsing checks every line and reports the first
// problem with its line number; a file that parses can be replayed without further checks.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Types.h"
#include "input/InputEvent.h"

namespace tern {

struct RecordedInput {
    long frame = 0;  // delivered before this frame runs (the first frame is 0)
    InputEvent event;
};

class InputRecording {
public:
    static constexpr int FORMAT_VERSION = 1;
    static constexpr const char* MAGIC = "quillane-recording";
    /// Frame numbers stop here: some 1.1 years of play at 60 frames a second.
    static constexpr long MAX_FRAME = 2000000000L;
    static constexpr long MAX_LEVEL = 1000000;
    /// A window's side and area: the largest a display gives a window (several 8K screens side
    /// by side fit in the area of 8192 x 8192). Larger windows are refused: drawing into one
    /// takes gigabytes and seconds a frame.
    static constexpr int MAX_WINDOW = 16384;
    static constexpr long long MAX_WINDOW_PIXELS = 8192LL * 8192LL;
    static constexpr int MAX_TOUCH_ID = 1 << 30;
    /// Larger files are refused before they are read.
    static constexpr long long MAX_FILE_BYTES = 256LL << 20;

    /// What the program reading a recording can play: its design size (0: any) and its last
    /// level. A recording outside them is refused at the line that says so.
    struct Expect {
        int designWidth = 0, designHeight = 0;
        long maxLevel = MAX_LEVEL;
        long long maxFileBytes = MAX_FILE_BYTES;
    };

    int formatVersion = FORMAT_VERSION;
    std::string gameVersion;
    long startLevel = 0;  // 0: the title screen
    int designWidth = 0, designHeight = 0;
    int windowWidth = 0, windowHeight = 0;  // window points at the start
    uint64_t randomState = 0;               // 48 bits
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<RecordedInput> inputs;
    long endFrame = 0;
    /// The text stopped before its end line, as a file does when the recording program crashed
    /// or was killed: endFrame is then the frame after the last input, and a last line without
    /// its newline (perhaps cut in the middle) is left out.
    bool cutShort = false;

    /// Reads text in the format above. On failure returns false and sets *error to
    /// "line N: what is wrong" (or a message without a line when the whole text is at fault).
    bool parse(const std::string& text, std::string* error, const Expect& expect);
    bool parse(const std::string& text, std::string* error) { return parse(text, error, Expect()); }
    /// Reads a file, never more than expect.maxFileBytes of it even while it grows; errors are
    /// "path:N: what is wrong" or "path: what is wrong".
    bool load(const std::string& path, std::string* error, const Expect& expect);
    bool load(const std::string& path, std::string* error) { return load(path, error, Expect()); }

    /// Whether a window of this size may appear in a recording.
    static bool windowSizeAllowed(long width, long height);

    /// The header lines, up to and including "begin".
    std::string headerText() const;
    static std::string inputLine(const RecordedInput& input);
    static std::string endLine(long frame);
    /// The whole recording as text; parse(toText()) gives back the same recording.
    std::string toText() const;

    /// Where a touch may lie while the window has the given size: every visible area a window
    /// of that shape can show, and as much again on every side. Coordinates outside it are
    /// refused by parse and clamped by the live seam, so recorded and live play agree.
    static Rect touchBounds(int designWidth, int designHeight, int windowWidth, int windowHeight);
    static Vec2 clampToBounds(const Rect& bounds, Vec2 p);

    /// Names used in the file for key codes; unknown codes are written as their number.
    static std::string keyName(KeyCode code);
    static bool keyFromName(const std::string& name, KeyCode* code);

    /// Settings keys and values go through percent escapes for bytes that would break a line.
    static std::string escape(const std::string& raw);
    static bool unescape(const std::string& text, std::string* raw);
};

}  // namespace tern
