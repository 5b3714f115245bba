#include "input/InputRecorder.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "core/Log.h"

namespace tern {

InputRecorder::~InputRecorder() {
    // Not finished: the file keeps what was written and no end line, like after a crash.
    close();
}

void InputRecorder::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool InputRecorder::open(const std::string& path, const InputRecording& start, std::string* error) {
    close();
    path_ = path;
    failed_ = false;
    pending_.clear();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        if (error) *error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    pending_ = "# Quillane input recording: frame, input, arguments (see docs/recording.md)\n" + start.headerText();
    if (!writeOut()) {
        if (error) *error = path + ": cannot be written (" + std::strerror(errno) + ")";
        close();
        return false;
    }
    return true;
}

bool InputRecorder::writeOut() {
    // One system call a chunk of whole lines: a process that dies between two calls leaves a file
    // that ends at the end of a line (only a full disk can stop a write in the middle).
    size_t done = 0;
    while (done < pending_.size() && !failed_) {
        const ssize_t wrote = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            const int problem = wrote < 0 ? errno : ENOSPC;
            log("Recording \"%s\": write failed (%s)", path_.c_str(), std::strerror(problem));
            failed_ = true;
            errno = problem;
            break;
        }
        done += static_cast<size_t>(wrote);
    }
    pending_.clear();
    return !failed_;
}

void InputRecorder::record(long frame, const InputEvent& event) {
    if (fd_ < 0 || failed_) return;
    RecordedInput input;
    input.frame = frame;
    input.event = event;
    pending_ += InputRecording::inputLine(input);
    if (pending_.size() >= MAX_PENDING_BYTES) writeOut();
}

void InputRecorder::frameDone(long frame) {
    if (fd_ >= 0 && frame % FRAMES_PER_FLUSH == 0 && !pending_.empty()) writeOut();
}

bool InputRecorder::finish(long endFrame) {
    if (fd_ < 0) return false;
    if (!failed_) {
        pending_ += InputRecording::endLine(endFrame);
        writeOut();
    }
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed && !failed_) log("Recording \"%s\": write failed (%s)", path_.c_str(), std::strerror(errno));
    const bool ok = !failed_ && closed;
    failed_ = false;
    return ok;
}

}  // namespace tern
