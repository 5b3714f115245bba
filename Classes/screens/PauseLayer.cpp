#include "screens/PauseLayer.h"

#include <utility>

#include "app/AssetFiles.h"
#include "app/SoundManager.h"
#include "app/TextStyle.h"
#include "screens/SoundButton.h"

using namespace tern;

namespace {
const char* const kHeadingFont = AssetFiles::kPlayFont;
constexpr float kHeadingSize = 64.f;
constexpr float kButtonGap = 140.f;
constexpr float kWordGap = 115.f;
constexpr float kHintDrop = 135.f;  // the keys' line, under the plate
constexpr float kSoundDrop = 225.f;
constexpr float kSwitchGap = 84.f;
}  // namespace

PauseLayer* PauseLayer::create(const std::string& heading, Actions actions) {
    return createAutoreleased<PauseLayer>(&PauseLayer::initWith, heading, std::move(actions));
}

PauseLayer* PauseLayer::createQuestion(const std::string& question, const std::string& goWord, std::function<void()> go,
                                       std::function<void()> stay) {
    return createAutoreleased<PauseLayer>(&PauseLayer::initQuestion, question, goWord, std::move(go), std::move(stay));
}

void PauseLayer::addHeading(const std::string& heading) {
    shownHeading = heading;
    // The plate and buttons sit where the result overlay puts its own, so both read alike.
    if (Sprite* plate = Sprite::create("gameover_button_bg.png")) {
        plate->setPosition(centerX, visibleHeight - 600);
        addChild(plate, 0);
    }
    LabelTTF* title = LabelTTF::create(heading, kHeadingFont, kHeadingSize, Size(visibleWidth, 80),
                                       TextHAlignment::CENTER, TextVAlignment::CENTER);
    title->setPosition(centerX, visibleHeight - 340);
    title->setColor(Color3B(255, 255, 0));
    title->setName("heading");
    TextStyle::addRim(title, kHeadingSize);
    addChild(title, 1);
}

bool PauseLayer::initWith(const std::string& heading, Actions actions) {
    if (!BaseLayer::init()) return false;
    buttonActions = std::move(actions);
    addHeading(heading);
    const float rowY = visibleHeight - 600;

    resumeButton = MenuItemImage::create("btn_next.png", "btn_next.png", [this](Ref*) { run(buttonActions.resume); });
    resumeButton->setPosition(centerX + kButtonGap, rowY);
    restartButton =
        MenuItemImage::create("btn_replay.png", "btn_replay.png", [this](Ref*) { run(buttonActions.restart); });
    restartButton->setPosition(centerX, rowY);
    leaveButton = MenuItemImage::create("btn_quit.png", "btn_quit.png", [this](Ref*) { run(buttonActions.leave); });
    leaveButton->setPosition(centerX - kButtonGap, rowY);
    menu = Menu::createWithItems({leaveButton, restartButton, resumeButton});
    menu->setPosition(0, 0);
    addChild(menu, 2);
    menu->setKeyNavigation(true, resumeButton);

    // Room for a second line, where a language needs more words.
    LabelTTF* hint = LabelTTF::create(tr(kKeysHint), kHeadingFont, kHintSize, Size(visibleWidth, 60),
                                      TextHAlignment::CENTER, TextVAlignment::CENTER);
    hint->setPosition(centerX, rowY - kHintDrop);
    hint->setColor(Color3B(255, 255, 255));
    hint->setName("keys");
    addChild(hint, 1);

    // The note and the speaker under the keys, in a menu of their own: the arrows stay on the
    // three buttons.
    soundButton = SoundButton::create(SoundButton::Switch::Sound);
    SoundButton* musicButton = SoundButton::create(SoundButton::Switch::Music);
    if (soundButton && musicButton) {
        musicButton->setPosition(centerX - kSwitchGap / 2, rowY - kSoundDrop);
        soundButton->setPosition(centerX + kSwitchGap / 2, rowY - kSoundDrop);
        Menu* soundMenu = Menu::createWithItems({musicButton, soundButton});
        soundMenu->setPosition(0, 0);
        addChild(soundMenu, 2);
    }
    return true;
}

bool PauseLayer::initQuestion(const std::string& question, const std::string& goWord, std::function<void()> go,
                              std::function<void()> stay) {
    if (!BaseLayer::init()) return false;
    asksQuestion = true;
    goAction = std::move(go);
    stayAction = std::move(stay);
    addHeading(question);
    goButton = wordButton(goWord, centerX - kWordGap, &goAction);
    stayButton = wordButton(tr(kStayWord), centerX + kWordGap, &stayAction);
    menu = Menu::createWithItems({goButton, stayButton});
    menu->setPosition(0, 0);
    addChild(menu, 2);
    // Enter right after the question keeps the run.
    menu->setKeyNavigation(true, stayButton);
    return true;
}

MenuItem* PauseLayer::wordButton(const std::string& word, float x, std::function<void()>* action) {
    MenuItemImage* button =
        MenuItemImage::create("btn_word.png", "btn_word.png", [this, action](Ref*) { run(*action); });
    const Size plate = button->getContentSize();
    LabelTTF* label = LabelTTF::create(word, kHeadingFont, kWordSize, Size(plate.width, plate.height),
                                       TextHAlignment::CENTER, TextVAlignment::CENTER);
    label->setPosition(plate.width / 2, plate.height / 2 + 2);
    label->setColor(Color3B(0x22, 0x22, 0x44));
    label->setName("word");
    button->addChild(label, 1);
    button->setPosition(x, visibleHeight - 600);
    return button;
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
    // The question waits for an answer: the pausing keys and R are held back from the level
    // under it without answering. (Enter and Space reach the focused button first.)
    const bool pausing = code == KeyCode::KEY_P || code == KeyCode::KEY_PAUSE || code == KeyCode::KEY_SPACE;
    if (asksQuestion) {
        if ((pausing || code == KeyCode::KEY_R) && event) event->stopPropagation();
        return;
    }
    if (code == KeyCode::KEY_P || code == KeyCode::KEY_PAUSE) {
        if (event) event->stopPropagation();
        run(buttonActions.resume);
    } else if (code == KeyCode::KEY_R) {
        if (event) event->stopPropagation();
        run(buttonActions.restart);
    }
}

void PauseLayer::onKeyReleased(KeyCode code, Event* event) {
    if (code != KeyCode::KEY_BACK) return;
    if (event) event->stopPropagation();
    // On the question the back key keeps the run; on the plain overlay it is the way out.
    run(asksQuestion ? stayAction : buttonActions.leave);
}

void PauseLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    BaseLayer::draw(renderer, transform, flags);
    dimCommand.init(getGlobalZOrder(), transform);
    dimCommand.func = [this] {
        const Size s = getContentSize();
        const Vec2 corners[4] = {Vec2(0, 0), Vec2(s.width, 0), Vec2(s.width, s.height), Vec2(0, s.height)};
        DrawPrimitives::drawSolidPoly(corners, 4, Color4F(0, 0, 0, kDimAlpha));
    };
    const Size s = getContentSize();
    dimCommand.setDamage(Rect(0, 0, s.width, s.height), Fingerprint().add(s.width).add(s.height).value());
    renderer->addCommand(&dimCommand);
}
