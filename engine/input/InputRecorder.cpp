/*
 * Writes a recording line by line into a buffered file: open, then record and frameDone while
 * frames run, then finish. A failed write or flush sets failed_, which keeps later failures out of
 * the log and makes finish return false.
 */
#include "input/InputRecorder.h"

#include <cerrno>
#include <cstring>

#include "core/Log.h"

namespace tern {

InputRecorder::~InputRecorder() {
    // Not finished: the file keeps what was flushed and no end line, like after a crash.
    if (file_) std::fclose(file_);
}

// A recording still open is closed without an end line. On failure file_ is null, so the other
// calls do nothing.
bool InputRecorder::open(const std::string& path, const InputRecording& start, std::string* error) {
    if (file_) std::fclose(file_);
    path_ = path;
    failed_ = false;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        if (error) *error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    // Flushing the header at once makes a full disk show up here, not some frames later.
    if (!write("# Quillane input recording: frame, input, arguments (see docs/recording.md)\n" + start.headerText()) ||
        std::fflush(file_) != 0) {
        if (error) *error = path + ": cannot be written (" + std::strerror(errno) + ")";
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

bool InputRecorder::write(const std::string& text) {
    if (!file_) return false;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        if (!failed_) log("Recording \"%s\": write failed (%s)", path_.c_str(), std::strerror(errno));
        failed_ = true;
        return false;
    }
    return true;
}

// The result of write is dropped here; a failure stays in failed_ until finish reports it.
void InputRecorder::record(long frame, const InputEvent& event) {
    RecordedInput input;
    input.frame = frame;
    input.event = event;
    write(InputRecording::inputLine(input));
}

// Flushes on frames 0, 60, 120 and so on, even after a failure, though only the first is logged.
void InputRecorder::frameDone(long frame) {
    if (file_ && frame % FRAMES_PER_FLUSH == 0 && std::fflush(file_) != 0 && !failed_) {
        log("Recording \"%s\": write failed (%s)", path_.c_str(), std::strerror(errno));
        failed_ = true;
    }
}

bool InputRecorder::finish(long endFrame) {
    if (!file_) return false;
    write(InputRecording::endLine(endFrame));
    // Flush and close are separate steps so that the file is closed even when the flush fails.
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if ((!flushed || !closed) && !failed_)
        log("Recording \"%s\": write failed (%s)", path_.c_str(), std::strerror(errno));
    const bool ok = !failed_ && flushed && closed;
    failed_ = false;
    return ok;
}

}  // namespace tern
