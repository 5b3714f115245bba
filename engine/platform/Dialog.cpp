#include "platform/Dialog.h"

#include <cstring>

#include <SDL2/SDL.h>

#include "core/Log.h"

namespace tern {

namespace {
std::function<bool(const std::string&, const std::string&)>& answerHook() {
    static std::function<bool(const std::string&, const std::string&)> hook;
    return hook;
}
}  // namespace

void Dialog::setAnswerHook(std::function<bool(const std::string& title, const std::string& message)> hook) {
    answerHook() = std::move(hook);
}

bool Dialog::confirm(const std::string& title, const std::string& message) {
    if (answerHook()) return answerHook()(title, message);
    return ask(title, message);
}

bool Dialog::ask(const std::string& title, const std::string& message) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        // No one can see a window: the safe answer keeps the program where it is.
        return false;
    }
    // The game's window is the one its GL context is current on; none before the view exists.
    SDL_Window* parent = SDL_GL_GetCurrentWindow();
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = parent;
    data.title = title.c_str();
    data.message = message.c_str();
    data.numbuttons = 2;
    data.buttons = buttons;
    int chosen = 0;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        log("Dialog \"%s\" could not be shown: %s", title.c_str(), SDL_GetError());
        return false;
    }
    return chosen == 1;
}

}  // namespace tern
