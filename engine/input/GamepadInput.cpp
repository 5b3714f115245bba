/*
 * Turns SDL controller events into key presses and releases passed to sink_. A button goes from
 * handleEvent straight to key(), while a left-stick axis goes through axisMoved, which compares
 * the lean with the key already held and reports only changes. open_ and sticks_ are both keyed by
 * SDL's instance id, so several pads keep separate stick states.
 */
#include "input/GamepadInput.h"

#include <cstdlib>
#include <utility>

#include <SDL2/SDL.h>

#include "core/Log.h"

namespace tern {

namespace {

// A button without a key gives KEY_NONE, which key() drops, so it is consumed without reaching the
// sink.
KeyCode keyForButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyCode::KEY_LEFT_ARROW;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyCode::KEY_RIGHT_ARROW;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return KeyCode::KEY_UP_ARROW;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return KeyCode::KEY_DOWN_ARROW;
        case SDL_CONTROLLER_BUTTON_A:
            return KeyCode::KEY_ENTER;
        case SDL_CONTROLLER_BUTTON_B:
            return KeyCode::KEY_BACK;
        case SDL_CONTROLLER_BUTTON_START:
            return KeyCode::KEY_PAUSE;
        default:
            return KeyCode::KEY_NONE;
    }
}

}  // namespace

GamepadInput::GamepadInput(Sink sink) : sink_(std::move(sink)) {}

GamepadInput::~GamepadInput() {
    for (auto& entry : open_) SDL_GameControllerClose(static_cast<SDL_GameController*>(entry.second));
}

// The sink is tested because calling an empty std::function throws.
void GamepadInput::key(KeyCode code, bool pressed) {
    if (code != KeyCode::KEY_NONE && sink_) sink_(InputEvent::keyEvent(code, pressed));
}

// Between the two thresholds the held key stays. With right as the positive key, 17000 presses it,
// 12000 keeps it and 7000 releases it.
void GamepadInput::axisMoved(int which, int axis, int value) {
    StickState& stick = sticks_[which];
    const bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
    KeyCode& held = horizontal ? stick.x : stick.y;
    // SDL's y axis grows downwards.
    const KeyCode negative = horizontal ? KeyCode::KEY_LEFT_ARROW : KeyCode::KEY_UP_ARROW;
    const KeyCode positive = horizontal ? KeyCode::KEY_RIGHT_ARROW : KeyCode::KEY_DOWN_ARROW;
    KeyCode wanted = held;
    if (value <= -PRESS_THRESHOLD)
        wanted = negative;
    else if (value >= PRESS_THRESHOLD)
        wanted = positive;
    else if (std::abs(value) < RELEASE_THRESHOLD)
        wanted = KeyCode::KEY_NONE;
    if (wanted == held) return;
    // The release goes out before the press, so a stick thrown from left to right never has both
    // arrows down.
    if (held != KeyCode::KEY_NONE) key(held, false);
    held = wanted;
    if (held != KeyCode::KEY_NONE) key(held, true);
}

bool GamepadInput::handleEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // For an added device SDL puts a device index in cdevice.which; the later events carry
            // the instance id instead, so that id is the map key.
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) {
                log("Gamepad %d could not be opened: %s", e.cdevice.which, SDL_GetError());
                return true;
            }
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            // SDL counts opens of the same pad, so closing here gives back only the second open
            // and the stored pointer stays valid.
            if (open_.count(id)) {
                SDL_GameControllerClose(pad);
                return true;
            }
            open_[id] = pad;
            const char* name = SDL_GameControllerName(pad);
            log("Gamepad connected: %s", name ? name : "unnamed");
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int id = e.cdevice.which;
            // Let go of whatever the stick held, so that nothing stays pressed.
            axisMoved(id, SDL_CONTROLLER_AXIS_LEFTX, 0);
            axisMoved(id, SDL_CONTROLLER_AXIS_LEFTY, 0);
            // Comes after the releases, because axisMoved looks the stick up and would create the
            // entry again.
            sticks_.erase(id);
            auto it = open_.find(id);
            if (it != open_.end()) {
                SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                open_.erase(it);
                log("Gamepad disconnected");
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            key(keyForButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                axisMoved(e.caxis.which, e.caxis.axis, e.caxis.value);
            return true;
        default:
            return false;
    }
}

}  // namespace tern
