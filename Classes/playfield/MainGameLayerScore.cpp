// The head-up display, the score, the end of a level (won or lost), replay, next level, quit
// and the full-screen advertisement cadence.
#include <cstdio>

#include "app/AdmobHelper.h"
#include "app/AssetFiles.h"
#include "app/GameManager.h"
#include "app/SoundManager.h"
#include "app/TextStyle.h"
#include "field/Rules.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "playfield/PlayfieldTypes.h"
#include "screens/GameOverLayer.h"
#include "screens/LevelScene.h"

namespace {

const char* const kHudFont = AssetFiles::kPlayFont;
constexpr float kHudFontSize = 44.f;

}  // namespace

// Each label's box is as wide as the screen and centred on its anchor, so the x shares only shift
// the text off the edges. At a width of 640 the left-aligned level starts at 0.53 * 640 - 320 =
// 19.2, and the right-aligned score ends at 0.47 * 640 + 320 = 620.8. Until updateScore runs, the
// score label shows the translated word.
void MainGameLayer::setupGamelabelInfo() {
    const tern::Size box(visibleWidth, 60);
    char text[16];
    std::snprintf(text, sizeof text, "%d", GameManager::getInstance()->getLevel());
    struct Spec {
        const char* text;
        tern::TextHAlignment align;
        float x;
        int tag;
    };
    // Held in a local because the table below keeps a bare pointer into it until the labels are
    // made.
    const std::string scoreText = tern::tr("Score");
    const Spec labels[] = {
        {text, tern::TextHAlignment::LEFT, 0.53f, PlayfieldTag::LevelLabel},
        {scoreText.c_str(), tern::TextHAlignment::RIGHT, 0.47f, PlayfieldTag::ScoreLabel},
    };
    for (const Spec& spec : labels) {
        tern::LabelTTF* label =
            tern::LabelTTF::create(spec.text, kHudFont, kHudFontSize, box, spec.align, tern::TextVAlignment::CENTER);
        label->setPosition(visibleWidth * spec.x, visibleHeight * 0.96f);
        label->setAnchorPoint(tern::Vec2(0.5f, 0.5f));
        label->setColor(tern::Color3B(0, 255, 0));
        label->setTag(spec.tag);
        label->setScale(1.0f);
        TextStyle::addRim(label, kHudFontSize);
        addChild(label, PlayfieldZ::Hud);
    }
}

void MainGameLayer::setupMenu() {
    tern::MenuItemImage* quit = tern::MenuItemImage::create("btn_quit_empty.png", "btn_quit_empty.png",
                                                            [this](tern::Ref* sender) { menuQuitCallback(sender); });
    tern::Menu* menu = tern::Menu::createWithItems({quit});
    menu->setPosition(centerX, visibleHeight - 40);
    addChild(menu, PlayfieldZ::Hud);
}

// Needs the starting area as its base: init and resetCurrentLevel both take it just before they
// call updateScore.
float MainGameLayer::leftPercent() const { return rules::leftPercent(fieldSet->area(), initialFieldArea); }

// Shows the share of the field cut away, to one decimal: with 25.04 left the label reads 75.0. The
// win test uses the unrounded share, so the label can round to a figure the test has not reached.
void MainGameLayer::updateScore() {
    auto* label = static_cast<tern::LabelTTF*>(getChildByTag(PlayfieldTag::ScoreLabel));
    const float left = leftPercent();
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 100 - left);
    if (label) label->setString(text);
    if (rules::wins(left)) {
        // Must be set before the call, which picks the overlay, the sound and the path indicator's
        // fate by it.
        levelWon = true;
        processStopGame(nullptr);
    }
}

// Ends the level, won or lost. The post-step call-backs pass the sprite of the shape that was hit,
// and updateScore passes null for a win. The culprit is raised and grown from its playing scale of
// 0.5 to full size before the overlay check, so a second culprit in the same step is still marked.
void MainGameLayer::processStopGame(tern::Sprite* culprit) {
    tern::log("Stop game");
    if (levelWon) hideCurrentPathIndicator();
    if (culprit) {
        if (tern::Node* parent = culprit->getParent()) parent->reorderChild(culprit, PlayfieldZ::Culprit);
        culprit->runAction(tern::EaseSineOut::create(tern::ScaleTo::create(0.1f, 1.0f)));
    }
    // The level may already have ended in this step: one overlay, one sound.
    if (getChildByTag(PlayfieldTag::ResultOverlay)) return;
    addResultOverlay(levelWon, leftPercent());
    endClipingRect(false);
    AdmobHelper::showAd();
    forceStopGameAfterWhile();
}

GameOverLayer* MainGameLayer::addResultOverlay(bool won, float percentLeft) {
    GameOverLayer* overlay = GameOverLayer::init(won, percentLeft);
    overlay->setPlayfieldCalls({[this] { replayCurrentLevel(); }, [this] { playNextLevel(); }});
    // The tag is how processStopGame sees that the level has already ended and how
    // resetCurrentLevel finds the overlay to remove.
    overlay->setTag(PlayfieldTag::ResultOverlay);
    addChild(overlay, PlayfieldZ::ResultOverlay);
    overlay->startAction();
    return overlay;
}

// Takes effect at once: with gameOver set, update returns before it steps the space, so the bodies
// stand still under the overlay.
void MainGameLayer::forceStopGameAfterWhile() {
    gameOver = true;
    if (levelWon)
        SoundManager::getInstance()->winSound();
    else
        SoundManager::getInstance()->failSound();
}

// Plays the same level again in this layer. The replay is counted here because init, which counts
// the first play, does not run again.
void MainGameLayer::replayCurrentLevel() {
    updatePlayCount();
    AdmobHelper::hideAd();
    SoundManager::getInstance()->tabSound();
    resetCurrentLevel();
}

void MainGameLayer::playNextLevel() {
    SoundManager::getInstance()->tabSound();
    // The level must advance before the new scene is built, since a layer's init reads level, ball
    // count and round from GameManager.
    GameManager::getInstance()->comeToNextLevel();
    MainScene* next = MainScene::create();
    replaceScene(next);
}

void MainGameLayer::updatePlayCount() {
    GameManager* manager = GameManager::getInstance();
    manager->increasePlayCount();
    // Both conditions must hold: with the highest level at 3 or more, a count of 8 brings the
    // advertisement and 9 does not.
    if (manager->getHighestLevel() >= 3 && manager->getPlayCountForAd() % 4 == 0) AdmobHelper::showFullAd();
}

void MainGameLayer::menuQuitCallback(tern::Ref*) { takeWayOut(WayOut::Leave); }

void MainGameLayer::leaveLevel() {
    if (paused) resumeGame();
    AdmobHelper::showAd();
    // Stops update from stepping the space again while the scene is being popped.
    gameOver = true;
    SoundManager::getInstance()->tabSound();
    // A level started some other way (the command line, a test) has no selection scene to refresh.
    if (LevelScene* selection = GameManager::getInstance()->getLevelScene()) selection->reloadLevelList();
    tern::Director::getInstance()->popScene();
}

void MainGameLayer::onBackmenuButton() {
    // The back key pauses a running level; on the paused one the overlay takes the key; after
    // the level ended it leaves.
    if (!gameOver && !paused) {
        pauseGame();
        return;
    }
    takeWayOut(WayOut::Leave);
}
