// A small strip near the top of the screen telling the player that progress cannot be saved;
// it stays a few seconds, fades and removes itself. Self-contained so that any screen can carry it.
#pragma once
#include <string>

#include "tern.h"

class SaveNotice : public tern::Node {
public:
    static constexpr int kTag = 100077;
    static constexpr float kShownSeconds = 6.f;

    static SaveNotice* create(const std::string& text);
    /// Adds the notice to parent when there is one the player has not seen yet
    /// (GameManager::takeSaveNotice); returns it, or null.
    static SaveNotice* postPending(tern::Node* parent);
    /// The same on the next frame, on the scene running then once no transition is under way
    /// (a save failed in the middle of play, perhaps while a scene is being built).
    static void postPendingSoon();

    const std::string& getText() const { return message; }
    void draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t flags) override;

private:
    bool initWithText(const std::string& text);
    std::string message;
    tern::Size size;
    tern::CustomCommand backdrop;
};
