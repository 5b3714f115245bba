// Plays a parsed recording back: each frame gets exactly the inputs recorded before it, dialogs
// get the recorded answers, and the run stops on the recorded last frame.
#pragma once
#include <cstddef>
#include <deque>

#include "input/InputRecording.h"
#include "input/InputSource.h"

namespace tern {

class InputReplayer : public InputSource {
public:
    explicit InputReplayer(InputRecording recording);

    void eventsForFrame(long frame, std::vector<InputEvent>* out) override;
    bool dialogAnswer(long frame, bool* yes) override;
    long endFrame() const override { return recording_.endFrame; }

    const InputRecording& recording() const { return recording_; }
    /// Dialogs the game showed that the recording had no answer for, and recorded answers no
    /// dialog asked for: either means the replay has gone its own way.
    int mismatches() const { return mismatches_; }

private:
    struct PendingAnswer {
        long frame;
        bool yes;
    };
    InputRecording recording_;
    size_t next_ = 0;
    std::deque<PendingAnswer> answers_;
    int mismatches_ = 0;
};

}  // namespace tern
