// Writes a recording while the game is played: the header at the start, every input as it is
// delivered, and the final frame at the end. The file is flushed once a second of frames, so a
// crash keeps what was played up to it.
#pragma once
#include <cstdio>
#include <string>

#include "input/InputRecording.h"

namespace tern {

class InputRecorder {
public:
    static constexpr long FRAMES_PER_FLUSH = 60;

    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Creates (or empties) the file and writes the header of `start` (its inputs are ignored).
    /// False with *error set when the file cannot be written.
    bool open(const std::string& path, const InputRecording& start, std::string* error);
    bool isOpen() const { return file_ != nullptr; }
    void record(long frame, const InputEvent& event);
    /// After every frame; flushes once every FRAMES_PER_FLUSH frames.
    void frameDone(long frame);
    /// Writes the end line and closes the file; false (with one log line) when writing failed.
    bool finish(long endFrame);

private:
    bool write(const std::string& text);
    FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
};

}  // namespace tern
