// The pause overlay over a level: a dimmed field, a heading, and resume, restart and level
// selection buttons on the result overlay's plate. It is also the confirmation before leaving a
// run that has cut something. The playfield gives it what each button does.
#pragma once
#include <functional>
#include <string>

#include "app/BaseLayer.h"
#include "tern.h"

class PauseLayer : public BaseLayer {
public:
    struct Actions {
        std::function<void()> resume;
        std::function<void()> restart;
        std::function<void()> leave;
    };
    /// heading: "Paused", or the question before leaving.
    static PauseLayer* create(const std::string& heading, Actions actions);

    bool onTouchBegan(tern::Touch* touch, tern::Event* event) override;
    void onKeyPressed(tern::KeyCode code, tern::Event* event) override;
    void onKeyReleased(tern::KeyCode code, tern::Event* event) override;
    void onEnter() override;
    void onExit() override;
    void draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t flags) override;

    tern::Menu* getMenu() const { return menu_; }
    tern::MenuItem* getLeaveButton() const { return leave_; }
    const std::string& getHeading() const { return heading_; }

    static constexpr const char* PAUSED_HEADING = tern::trLater("Paused");
    static constexpr const char* LEAVE_HEADING = tern::trLater("Leave this level?");
    /// How dark the field is behind the overlay (alpha of black).
    static constexpr float DIM_ALPHA = 0.55f;

private:
    PauseLayer() = default;
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);
    bool initWith(const std::string& heading, Actions actions);
    /// Runs one of the actions; the overlay may leave the screen meanwhile.
    void run(const std::function<void()>& action);

    Actions actions_;
    std::string heading_;
    tern::Menu* menu_ = nullptr;
    tern::MenuItem* resume_ = nullptr;
    tern::MenuItem* restart_ = nullptr;
    tern::MenuItem* leave_ = nullptr;
    tern::CustomCommand dimCommand_;
};
