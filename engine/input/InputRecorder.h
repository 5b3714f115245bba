// Writes a recording while the game is played: the header at the start, every input as it is
// delivered, and the final frame at the end. Inputs are kept in memory and written once a second
// of frames, whole lines at a time, so a crash keeps what was played up to it and the file ends
// at the end of a line.
#pragma once
#include <string>

#include "input/InputRecording.h"

namespace tern {

class InputRecorder {
public:
    static constexpr long FRAMES_PER_FLUSH = 60;
    /// Dense input is written sooner, once this much is waiting.
    static constexpr size_t MAX_PENDING_BYTES = 1 << 20;

    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Creates (or empties) the file and writes the header of `start` (its inputs are ignored).
    /// False with *error set when the file cannot be written.
    bool open(const std::string& path, const InputRecording& start, std::string* error);
    bool isOpen() const { return fd_ >= 0; }
    void record(long frame, const InputEvent& event);
    /// After every frame; writes what is waiting once every FRAMES_PER_FLUSH frames.
    void frameDone(long frame);
    /// Writes the end line and closes the file; false (with one log line) when writing failed.
    bool finish(long endFrame);

private:
    bool writeOut();
    void close();
    int fd_ = -1;
    std::string path_;
    std::string pending_;  // whole lines not yet written
    bool failed_ = false;
};

}  // namespace tern
