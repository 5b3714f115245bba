// Game controllers (SDL's GameController) turned into the keys they stand for: the d-pad and
// the left stick are arrows, A is Enter, B is back, Start is Pause. Controllers may come and go
// while the game runs.
#pragma once
#include <functional>
#include <map>

#include "input/InputEvent.h"

namespace tern {

class GamepadInput {
public:
    using Sink = std::function<void(const InputEvent&)>;
    explicit GamepadInput(Sink sink);
    ~GamepadInput();
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    /// Takes one SDL event; true when it was a controller's (handled or not).
    bool handleEvent(const void* sdlEvent);
    size_t openCount() const { return open_.size(); }

    /// How far the stick must lean to press an arrow, and how far back it must come to let it go
    /// (the gap keeps a stick resting near the edge from chattering).
    static constexpr int PRESS_THRESHOLD = 16000;
    static constexpr int RELEASE_THRESHOLD = 8000;

private:
    struct StickState {
        KeyCode x = KeyCode::KEY_NONE;
        KeyCode y = KeyCode::KEY_NONE;
    };
    void axisMoved(int which, int axis, int value);
    void key(KeyCode code, bool pressed);

    Sink sink_;
    std::map<int, void*> open_;  // instance id -> SDL_GameController*
    std::map<int, StickState> sticks_;
};

}  // namespace tern
