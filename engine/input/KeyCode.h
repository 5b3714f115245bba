// Key codes delivered to key listeners. The device's back key is 6 (from Esc on the desktop
// and the Android back key). A gamepad's buttons arrive as the keys they stand for: the d-pad
// and left stick as arrows, A as Enter, B as back, Start as Pause.
#pragma once

namespace tern {

enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_PAUSE = 1,
    KEY_BACK = 6,
    KEY_TAB = 8,
    KEY_PAGE_UP = 38,
    KEY_PAGE_DOWN = 44,
    KEY_F11 = 57,
    KEY_SPACE = 59,
    KEY_ENTER = 164,
    KEY_LEFT_ARROW = 26,
    KEY_RIGHT_ARROW = 27,
    KEY_UP_ARROW = 28,
    KEY_DOWN_ARROW = 29,
    KEY_A = 124,
    KEY_D = 127,
    KEY_M = 136,
    KEY_N = 137,
    KEY_P = 139,
    KEY_R = 141,
    KEY_S = 142,
    KEY_W = 146,
    KEY_OTHER = 1000,
};

}  // namespace tern
