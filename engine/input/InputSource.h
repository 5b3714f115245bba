// Something other than the devices that feeds the game its input: a recording being replayed,
// or a player built into the program. The application asks it once before every frame.
#pragma once
#include <vector>

#include "input/InputEvent.h"

namespace tern {

class InputSource {
public:
    virtual ~InputSource() = default;
    /// Appends what arrives before frame `frame` runs (the first frame is 0). Dialog answers are
    /// not delivered here but through dialogAnswer, while the frame runs.
    virtual void eventsForFrame(long frame, std::vector<InputEvent>* out) = 0;
    /// The answer to a yes/no dialog shown during frame `frame`; false when the source has none.
    virtual bool dialogAnswer(long frame, bool* yes) {
        (void)frame;
        (void)yes;
        return false;
    }
    /// The run stops once this frame is reached (its inputs delivered, the frame not run); -1: never.
    virtual long endFrame() const { return -1; }
};

}  // namespace tern
