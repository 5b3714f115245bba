/*
 * Walks the recorded inputs once, through a cursor that only moves forward. eventsForFrame must
 * run before dialogAnswer for the same frame, because it queues the answers that dialogAnswer
 * takes from the front.
 */
#include "input/InputReplayer.h"

#include <utility>

#include "core/Log.h"

namespace tern {

InputReplayer::InputReplayer(InputRecording recording) : recording_(std::move(recording)) {}

void InputReplayer::eventsForFrame(long frame, std::vector<InputEvent>* out) {
    // Answers of earlier frames that no dialog took.
    while (!answers_.empty() && answers_.front().frame < frame) {
        // The post-increment lets only the first mismatch of either kind reach the log; later ones
        // are just counted.
        if (mismatches_++ == 0) log("Replay: a recorded dialog answer at frame %ld was never asked for", frame);
        answers_.pop_front();
    }
    const std::vector<RecordedInput>& inputs = recording_.inputs;
    // With inputs at frames 3, 3 and 5, a call for frame 3 takes two and leaves the third waiting.
    while (next_ < inputs.size() && inputs[next_].frame <= frame) {
        const RecordedInput& input = inputs[next_++];
        if (input.frame < frame) continue;  // only when the caller skipped frames
        if (input.event.kind == InputEvent::Kind::DialogAnswer)
            answers_.push_back({input.frame, input.event.answer});
        else
            out->push_back(input.event);
    }
}

bool InputReplayer::dialogAnswer(long frame, bool* yes) {
    if (!answers_.empty() && answers_.front().frame == frame) {
        *yes = answers_.front().yes;
        answers_.pop_front();
        return true;
    }
    if (mismatches_++ == 0)
        log("Replay: the game asked a question at frame %ld that the recording has no answer for", frame);
    return false;
}

}  // namespace tern
