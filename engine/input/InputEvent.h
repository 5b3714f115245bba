// One thing the game receives from outside between two frames: a touch, a key, a mouse-wheel
// step, a move to the background or back, losing or regaining the keyboard focus, a new window
// size, or the answer to a yes/no dialog. Application::dispatchInput is the one place that
// delivers them, so live play, recorded play and a built-in player all reach the game as a
// stream of these.
//
// Touches are in design units (origin bottom left, y up) and carry an id: 0 is the mouse,
// fingers count from 1. A gamepad arrives as the keys it stands for (see KeyCode.h).
#pragma once
#include "core/Types.h"
#include "input/KeyCode.h"

namespace tern {

struct InputEvent {
    enum class Kind {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        KeyPressed,
        KeyReleased,
        Background,  // minimised, hidden, or the device sent the program away
        Foreground,
        WindowSize,    // width, height: the window's new size in window points
        DialogAnswer,  // answer: what the player said to a yes/no dialog (recordings carry it)
        Scroll,        // amount: wheel steps, positive away from the player (scrolls up)
        FocusLost,     // another window took the keyboard
        FocusGained,
    };

    Kind kind = Kind::TouchBegan;
    int touchId = 0;  // touches: 0 is the mouse, fingers count from 1
    Vec2 location;    // touches, in design units
    KeyCode key = KeyCode::KEY_NONE;
    int width = 0, height = 0;  // window size, in window points
    bool answer = false;        // dialog: yes
    float amount = 0.f;         // scroll: wheel steps

    static InputEvent touch(Kind kind, int id, Vec2 location) {
        InputEvent e;
        e.kind = kind;
        e.touchId = id;
        e.location = location;
        return e;
    }
    static InputEvent keyEvent(KeyCode code, bool pressed) {
        InputEvent e;
        e.kind = pressed ? Kind::KeyPressed : Kind::KeyReleased;
        e.key = code;
        return e;
    }
    static InputEvent windowSize(int width, int height) {
        InputEvent e;
        e.kind = Kind::WindowSize;
        e.width = width;
        e.height = height;
        return e;
    }
    static InputEvent scroll(float steps) {
        InputEvent e;
        e.kind = Kind::Scroll;
        e.amount = steps;
        return e;
    }
    static InputEvent simple(Kind kind) {
        InputEvent e;
        e.kind = kind;
        return e;
    }
    static InputEvent dialogAnswer(bool yes) {
        InputEvent e;
        e.kind = Kind::DialogAnswer;
        e.answer = yes;
        return e;
    }

    bool isTouch() const { return kind <= Kind::TouchCancelled; }
    bool operator==(const InputEvent& o) const {
        if (kind != o.kind) return false;
        if (isTouch()) return touchId == o.touchId && location == o.location;
        switch (kind) {
            case Kind::KeyPressed:
            case Kind::KeyReleased:
                return key == o.key;
            case Kind::WindowSize:
                return width == o.width && height == o.height;
            case Kind::DialogAnswer:
                return answer == o.answer;
            case Kind::Scroll:
                return amount == o.amount;
            default:
                return true;
        }
    }
    bool operator!=(const InputEvent& o) const { return !(*this == o); }
};

}  // namespace tern
