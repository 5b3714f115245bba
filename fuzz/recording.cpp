// A replay file as found on disk: whatever it holds, reading it never crashes; one that reads
// is written back as text that reads as the same recording, and every touch in it lies in the
// area the replay accepts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "input/InputRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tern::InputRecording recording;
    std::string error;
    if (!recording.parse(text, &error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    int windowW = recording.windowWidth, windowH = recording.windowHeight;
    long last = 0;
    for (const tern::RecordedInput& input : recording.inputs) {
        if (input.frame < last || input.frame > recording.endFrame) std::abort();
        last = input.frame;
        if (input.event.kind == tern::InputEvent::Kind::WindowSize) {
            windowW = input.event.width;
            windowH = input.event.height;
        }
        if (input.event.isTouch()) {
            const tern::Rect bounds =
                tern::InputRecording::touchBounds(recording.designWidth, recording.designHeight, windowW, windowH);
            if (!bounds.containsPoint(input.event.location)) std::abort();
        }
    }
    const std::string written = recording.toText();
    tern::InputRecording again;
    if (!again.parse(written, &error)) std::abort();
    if (again.toText() != written) std::abort();
    return 0;
}
