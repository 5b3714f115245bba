#include "screens/GameOverLayer.h"

#include <cstdio>

#include "app/GameCenterHelper.h"
#include "app/GameManager.h"
#include "app/SoundManager.h"
#include "app/TextStyle.h"

using namespace tern;

namespace {

// A picture that fails to load still leaves a node in its place, so that the overlay's steps
// find what they animate.
Node* pictureOrPlaceholder(const char* file) {
    if (Sprite* sprite = Sprite::create(file)) return sprite;
    return Node::create();
}

}  // namespace

// Creating the overlay for a win already writes to the saved progress, before anything is shown,
// so create it once for each level that ended.
GameOverLayer* GameOverLayer::init(bool win, float rate) {
    return createAutoreleased<GameOverLayer>(&GameOverLayer::initWithResult, win, rate);
}

// Only the overlay's own pieces: it keeps a plain node's size and takes no back key of its own
// (no BaseLayer::init), as it always has.
bool GameOverLayer::initWithResult(bool win, float rate) {
    isWin = win;
    completeRate = rate;
    const float H = visibleHeight;
    const float halfW = centerX;

    Node* title = pictureOrPlaceholder(win ? "text_you_win.png" : "text_game_over.png");
    title->setPosition(halfW, H);
    title->setOpacity(0);
    title->setName("text_gameover");
    addChild(title);

    Node* buttonBg = pictureOrPlaceholder("gameover_button_bg.png");
    buttonBg->setPosition(halfW - 40, H - 600);
    buttonBg->setOpacity(0);
    buttonBg->setName("button_bg");
    addChild(buttonBg);

    // The buttons keep the places computed from the background's start: it later moves only
    // sideways, back under them.
    const float rowY = H - 600;
    auto* highScore = MenuItemImage::create("btn_hight_score.png", "btn_hight_score.png",
                                            [this](Ref* sender) { onHighScoreMenu(sender); });
    highScore->setPosition(halfW, rowY + 50);
    auto* rateButton =
        MenuItemImage::create("btn_rate.png", "btn_rate.png", [this](Ref* sender) { onRateMenu(sender); });
    rateButton->setPosition(halfW, rowY - 60);
    auto* replay =
        MenuItemImage::create("btn_replay.png", "btn_replay.png", [this](Ref* sender) { onReplayMenu(sender); });
    replay->setPosition(halfW - 140, rowY);
    // Asked once, before this result is recorded: a first win shows the open next button anyway.
    const char* nextImage =
        (win || GameManager::getInstance()->passedCurrentLevel()) ? "btn_next.png" : "btn_next_disable.png";
    auto* next = MenuItemImage::create(nextImage, nextImage, [this](Ref* sender) { onNextMenu(sender); });
    next->setPosition(halfW + 140, rowY);
    nextButton = next;

    Menu* menu = Menu::createWithItems({highScore, replay, next, rateButton});
    menu->setPosition(0, 0);
    menu->setOpacity(0);
    menu->setName("menu");
    addChild(menu);
    // Enter or Space takes the way on: the next level when it is open, else another try.
    const bool nextOpen = win || GameManager::getInstance()->passedCurrentLevel();
    menu->setKeyNavigation(true, nextOpen ? next : replay);

    starList = nullptr;
    addClearedShare(100.f - rate);
    if (!win) return true;

    Node* left = pictureOrPlaceholder("start_small.png");
    const int stars = GameManager::getInstance()->makeStartFromCompleteRate(rate);
    earnedStars = stars;
    GameManager::getInstance()->recordClearedShareForCurrentLevel(100.f - rate);
    startUpdateLevel(stars);
    Node* middle = pictureOrPlaceholder(stars > 1 ? "start.png" : "start_dim.png");
    Node* right = pictureOrPlaceholder(stars > 2 ? "start_small.png" : "start_small_dim.png");
    addChild(left);
    addChild(middle);
    addChild(right);
    left->setPosition(halfW - 400, H + 200);
    middle->setPosition(halfW, H + 200);
    right->setPosition(halfW + 400, H + 200);
    starList = Array::createWithCapacity(3);
    starList->addObject(left);
    starList->addObject(middle);
    starList->addObject(right);
    starList->retain();
    return true;
}

// Balances the retain in initWithResult; after a loss the list is null and there is nothing to
// give back.
GameOverLayer::~GameOverLayer() { TERN_SAFE_RELEASE_NULL(starList); }

void GameOverLayer::startAction() {
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { willAppearLayer(); }), nullptr));
}

void GameOverLayer::willAppearLayer() {
    // The button steps hang on the title's action, so without this node the buttons would never
    // appear. The stars do not depend on it and start at the same moment.
    if (Node* title = getChildByName("text_gameover")) {
        title->runAction(Spawn::create(
            EaseElasticOut::create(MoveTo::create(0.8f, Vec2(centerX, visibleHeight - 340)), 0.4f),
            FadeIn::create(0.8f),
            Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { willShowButtonBg(); }), nullptr),
            nullptr));
    }
    if (starList) faceInComponents(starList);
}

// Runs 0.7 s after startAction (0.5 + 0.2). The slide is relative to where the background stands,
// so running this twice would push it 40 past the buttons.
void GameOverLayer::willShowButtonBg() {
    if (Node* buttonBg = getChildByName("button_bg")) {
        buttonBg->runAction(Spawn::create(
            Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { willShowButton(); }), nullptr),
            EaseElasticOut::create(MoveBy::create(0.5f, Vec2(40, 0)), 0.5f), FadeIn::create(0.8f), nullptr));
    }
}

void GameOverLayer::willShowButton() {
    if (Node* menu = getChildByName("menu")) menu->runAction(FadeIn::create(0.3f));
    if (Node* share = getChildByName("cleared")) share->runAction(FadeIn::create(0.3f));
}

void GameOverLayer::addClearedShare(float cleared) {
    char share[16];
    std::snprintf(share, sizeof share, "%.1f %%", static_cast<double>(cleared));
    // TRANSLATORS: {0} is the share of the field cleared, with one decimal and the per cent
    // sign, e.g. "83.5 %".
    const std::string text = trFormat("{0} cleared", {share});
    constexpr float kSize = 40.f;
    LabelTTF* label = LabelTTF::create(text, TextStyle::kFace, kSize, Size(2 * centerX, 60), TextHAlignment::CENTER,
                                       TextVAlignment::CENTER);
    // Under the plate and its lowest button, where nothing else of the overlay comes.
    label->setPosition(centerX, visibleHeight - 760);
    label->setColor(Color3B(255, 255, 255));
    TextStyle::addRim(label, kSize);
    label->setOpacity(0);
    label->setName("cleared");
    addChild(label);
}

void GameOverLayer::faceInComponents(Array* components) {
    if (!components) return;
    std::vector<FiniteTimeAction*> flights;
    const size_t n = components->count();
    for (size_t i = 0; i < n; ++i) {
        auto* node = dynamic_cast<Node*>(components->objectAtIndex(i));
        if (!node) continue;
        Vec2 target = i == 0   ? Vec2(centerX - 90, visibleHeight - 460)
                      : i == 1 ? Vec2(centerX, visibleHeight - 440)
                               : Vec2(centerX + 90, visibleHeight - 460);
        const float duration = 0.8f + 0.1f * static_cast<float>(i);
        // The flight runs a little past its place and settles back; as it settles the star
        // swells and, if earned, chimes, all within the flight's own time.
        const int index = static_cast<int>(i);
        const bool earned = index < earnedStars;
        auto* landing =
            Sequence::create(DelayTime::create(0.72f * duration), CallFunc::create([index, earned] {
                                 if (earned) SoundManager::getInstance()->starSound(index);
                             }),
                             ScaleTo::create(0.1f * duration, 1.2f), ScaleTo::create(0.18f * duration, 1.f), nullptr);
        flights.push_back(TargetedAction::create(
            node, Spawn::create(FadeIn::create(duration), EaseBackOut::create(MoveTo::create(duration, target), 1.2f),
                                landing, nullptr)));
    }
    if (!flights.empty()) runAction(Spawn::create(flights));
}

void GameOverLayer::startUpdateLevel(int stars) {
    GameManager* manager = GameManager::getInstance();
    // The stars are stored before levelUpAuto is called; its result goes to the leaderboard only
    // when above 0.
    manager->setStartScoreForCurrentLevel(stars);
    const int best = manager->levelUpAuto();
    if (best > 0) GameCenterHelper::submitScore(best);
}

void GameOverLayer::onHighScoreMenu(Ref*) {
    log("onHighScoreMenu");
    GameCenterHelper::showLeaderBoard();
}

void GameOverLayer::onReplayMenu(Ref*) {
    log("onReplayMenu");
    // Calling an empty std::function would throw.
    if (!playfield.replayLevel) return;
    // The replay removes this overlay from the playfield; stay alive until the call returns.
    retain();
    playfield.replayLevel();
    release();
}

Vec2 GameOverLayer::nextButtonPlace() const {
    return nextButton->getParent() ? nextButton->getParent()->convertToWorldSpace(nextButton->getPosition())
                                   : nextButton->getPosition();
}

void GameOverLayer::onNextMenu(Ref*) {
    log("onNextMenu");
    // The dimmed picture does not disable the button, so a press after a loss on a level not yet
    // passed is turned away here.
    if (!isWin && !GameManager::getInstance()->passedCurrentLevel()) return;
    if (!playfield.playNextLevel) return;
    // Held for the same reason as in onReplayMenu: the call may remove this overlay while its own
    // method is still running.
    retain();
    playfield.playNextLevel();
    release();
}

void GameOverLayer::onRateMenu(Ref*) { GameCenterHelper::openRatePage(); }
