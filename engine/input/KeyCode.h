// Key codes delivered to key listeners. The device's back key is 6 (from Esc on the desktop
// and the Android back key).
#pragma once

namespace tern {

enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_BACK = 6,
    KEY_SPACE = 59,
    KEY_ENTER = 164,
    KEY_LEFT_ARROW = 26,
    KEY_RIGHT_ARROW = 27,
    KEY_UP_ARROW = 28,
    KEY_DOWN_ARROW = 29,
    KEY_OTHER = 1000,
};

}  // namespace tern
