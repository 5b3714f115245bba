// A native yes/no dialog on the desktop (SDL message box).
#pragma once
#include <functional>
#include <string>

namespace tern {

class Dialog {
public:
    /// True when the user chose yes. Headless runs answer with the test hook, or no.
    static bool confirm(const std::string& title, const std::string& message);
    /// Asks the person at the screen, whatever the hook: a real dialog, or no when headless.
    static bool ask(const std::string& title, const std::string& message);
    /// Tests answer dialogs through this hook instead of a window.
    static void setAnswerHook(std::function<bool(const std::string& title, const std::string& message)> hook);
};

}  // namespace tern
