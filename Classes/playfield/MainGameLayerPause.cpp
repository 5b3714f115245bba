// Pausing a level (the pause overlay) and playing it from the keyboard: arrows and WASD are
// swipes, P, Pause and Space pause, R restarts.
#include "app/SoundManager.h"
#include "playfield/MainGameLayer.h"
#include "playfield/PlayfieldTypes.h"
#include "screens/PauseLayer.h"

namespace {
// Below this share of the field taken, nothing has been cut (the area sums round).
constexpr float kCutShareEpsilon = 0.01f;
}  // namespace

bool MainGameLayer::hasCutAnything() const {
    return initialFieldArea > 0.f && 100.f - leftPercent() > kCutShareEpsilon;
}

void MainGameLayer::pauseGame(bool askingToLeave) {
    if (gameOver) return;
    if (paused) {
        // Already paused: the question replaces the plain heading.
        if (!askingToLeave) return;
        removeChildByTag(PlayfieldTag::PauseOverlay, true);
    }
    paused = true;
    // Held before the overlay arrives, so that the overlay itself runs.
    pauseTree();
    touchActive = false;
    PauseLayer::Actions actions;
    actions.resume = [this] {
        SoundManager::getInstance()->tabSound();
        resumeGame();
    };
    actions.restart = [this] {
        resumeGame();
        replayCurrentLevel();
    };
    actions.leave = [this] { leaveLevel(); };
    PauseLayer* overlay = PauseLayer::create(
        tern::tr(askingToLeave ? PauseLayer::LEAVE_HEADING : PauseLayer::PAUSED_HEADING), std::move(actions));
    if (!overlay) return;
    overlay->setTag(PlayfieldTag::PauseOverlay);
    addChild(overlay, PlayfieldZ::PauseOverlay);
}

void MainGameLayer::resumeGame() {
    if (!paused) return;
    paused = false;
    removeChildByTag(PlayfieldTag::PauseOverlay, true);
    resumeTree();
}

Direction MainGameLayer::swipeForKey(tern::KeyCode code) {
    switch (code) {
        case tern::KeyCode::KEY_RIGHT_ARROW:
        case tern::KeyCode::KEY_D:
            return Direction::Right;
        case tern::KeyCode::KEY_LEFT_ARROW:
        case tern::KeyCode::KEY_A:
            return Direction::Left;
        case tern::KeyCode::KEY_UP_ARROW:
        case tern::KeyCode::KEY_W:
            return Direction::Up;
        case tern::KeyCode::KEY_DOWN_ARROW:
        case tern::KeyCode::KEY_S:
            return Direction::Down;
        default:
            return Direction::None;
    }
}

void MainGameLayer::onKeyPressed(tern::KeyCode code, tern::Event*) {
    switch (code) {
        case tern::KeyCode::KEY_P:
        case tern::KeyCode::KEY_PAUSE:
        case tern::KeyCode::KEY_SPACE:
            if (paused)
                resumeGame();
            else
                pauseGame();
            return;
        case tern::KeyCode::KEY_R:
            if (paused) resumeGame();
            replayCurrentLevel();
            return;
        default:
            break;
    }
    if (paused || gameOver) return;
    // One swipe per press: a held key does not repeat.
    if (const Direction swipe = swipeForKey(code); swipe != Direction::None) didSwipe(swipe);
}
