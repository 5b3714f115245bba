#include "screens/PauseLayer.h"

#include <utility>

#include "app/AssetFiles.h"
#include "app/SoundManager.h"

using namespace tern;

namespace {
const char* const kHeadingFont = AssetFiles::kPlayFont;
constexpr float kHeadingSize = 64.f;
constexpr float kButtonGap = 140.f;
}  // namespace

PauseLayer* PauseLayer::create(const std::string& heading, Actions actions) {
    return createAutoreleased<PauseLayer>(&PauseLayer::initWith, heading, std::move(actions));
}

bool PauseLayer::initWith(const std::string& heading, Actions actions) {
    if (!BaseLayer::init()) return false;
    actions_ = std::move(actions);
    heading_ = heading;

    // The plate and buttons sit where the result overlay puts its own, so both read alike.
    const float rowY = visibleHeight - 600;
    if (Sprite* plate = Sprite::create("gameover_button_bg.png")) {
        plate->setPosition(centerX, rowY);
        addChild(plate, 0);
    }
    LabelTTF* title = LabelTTF::create(heading, kHeadingFont, kHeadingSize, Size(visibleWidth, 80),
                                       TextHAlignment::CENTER, TextVAlignment::CENTER);
    title->setPosition(centerX, visibleHeight - 340);
    title->setColor(Color3B(255, 255, 0));
    title->setName("heading");
    addChild(title, 1);

    resume_ = MenuItemImage::create("btn_next.png", "btn_next.png", [this](Ref*) { run(actions_.resume); });
    resume_->setPosition(centerX + kButtonGap, rowY);
    restart_ = MenuItemImage::create("btn_replay.png", "btn_replay.png", [this](Ref*) { run(actions_.restart); });
    restart_->setPosition(centerX, rowY);
    leave_ = MenuItemImage::create("btn_quit.png", "btn_quit.png", [this](Ref*) { run(actions_.leave); });
    leave_->setPosition(centerX - kButtonGap, rowY);
    menu_ = Menu::createWithItems({leave_, restart_, resume_});
    menu_->setPosition(0, 0);
    addChild(menu_, 2);
    // Asked to confirm leaving, the focus starts on staying.
    menu_->setKeyNavigation(true, resume_);
    return true;
}

void PauseLayer::run(const std::function<void()>& action) {
    if (!action) return;
    retain();
    action();
    release();
}

void PauseLayer::onEnter() {
    BaseLayer::onEnter();
    // Over the field: nothing under the overlay hears a touch.
    listenToTouches(true);
    SoundManager::getInstance()->duckMusic(true);
}

void PauseLayer::onExit() {
    SoundManager::getInstance()->duckMusic(false);
    stopListeningToTouches();
    BaseLayer::onExit();
}

bool PauseLayer::onTouchBegan(Touch*, Event*) { return true; }

void PauseLayer::onKeyPressed(KeyCode code, Event* event) {
    // The keys it answers go no further; the rest (mute, fullscreen) work as on any screen.
    switch (code) {
        case KeyCode::KEY_P:
        case KeyCode::KEY_PAUSE:
            if (event) event->stopPropagation();
            run(actions_.resume);
            break;
        case KeyCode::KEY_R:
            if (event) event->stopPropagation();
            run(actions_.restart);
            break;
        default:
            break;
    }
}

void PauseLayer::onKeyReleased(KeyCode code, Event* event) {
    // The back key a second time leaves, as it did before there was a pause.
    if (code != KeyCode::KEY_BACK) return;
    if (event) event->stopPropagation();
    run(actions_.leave);
}

void PauseLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    BaseLayer::draw(renderer, transform, flags);
    dimCommand_.init(getGlobalZOrder(), transform);
    dimCommand_.func = [this] {
        const Size s = getContentSize();
        const Vec2 corners[4] = {Vec2(0, 0), Vec2(s.width, 0), Vec2(s.width, s.height), Vec2(0, s.height)};
        DrawPrimitives::drawSolidPoly(corners, 4, Color4F(0, 0, 0, DIM_ALPHA));
    };
    const Size s = getContentSize();
    dimCommand_.setDamage(Rect(0, 0, s.width, s.height), Fingerprint().add(s.width).add(s.height).value());
    renderer->addCommand(&dimCommand_);
}
