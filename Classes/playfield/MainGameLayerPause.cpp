// Pausing a level (the pause overlay), the question before a run is thrown away, and playing
// from the keyboard: arrows and WASD are swipes, P, Pause and Space pause, R restarts.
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

void MainGameLayer::holdPlay() {
    if (paused) return;
    paused = true;
    // Held before the overlay arrives, so that the overlay itself runs.
    pauseTree();
    touchActive = false;
}

void MainGameLayer::showOverlay(PauseLayer* overlay) {
    removeChildByTag(PlayfieldTag::PauseOverlay, true);
    if (!overlay) return;
    overlay->setTag(PlayfieldTag::PauseOverlay);
    addChild(overlay, PlayfieldZ::PauseOverlay);
}

void MainGameLayer::pauseGame() {
    if (gameOver || paused) return;
    holdPlay();
    showPauseOverlay();
}

void MainGameLayer::showPauseOverlay() {
    PauseLayer::Actions actions;
    actions.resume = [this] {
        SoundManager::getInstance()->tabSound();
        resumeGame();
    };
    actions.restart = [this] { takeWayOut(WayOut::Restart); };
    actions.leave = [this] { takeWayOut(WayOut::Leave); };
    showOverlay(PauseLayer::create(tern::tr(PauseLayer::kPausedHeading), std::move(actions)));
}

void MainGameLayer::takeWayOut(WayOut way) {
    // A run that has cut something is thrown away only when the player says so; an ended level
    // or an untouched field has nothing to lose.
    if (!gameOver && hasCutAnything())
        askBefore(way);
    else
        goOut(way);
}

void MainGameLayer::askBefore(WayOut way) {
    // "Stay" goes back to where the question came from: the pause overlay, or play.
    const bool wasPaused = paused;
    holdPlay();
    const bool leaving = way == WayOut::Leave;
    showOverlay(PauseLayer::createQuestion(
        tern::tr(leaving ? PauseLayer::kLeaveHeading : PauseLayer::kRestartHeading),
        tern::tr(leaving ? PauseLayer::kLeaveWord : PauseLayer::kRestartWord), [this, way] { goOut(way); },
        [this, wasPaused] {
            SoundManager::getInstance()->tabSound();
            if (wasPaused)
                showPauseOverlay();
            else
                resumeGame();
        }));
}

void MainGameLayer::goOut(WayOut way) {
    if (way == WayOut::Leave) {
        leaveLevel();
        return;
    }
    resumeGame();
    replayCurrentLevel();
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
            // Paused, the overlay takes R itself.
            if (!paused) takeWayOut(WayOut::Restart);
            return;
        default:
            break;
    }
    if (paused || gameOver) return;
    // One swipe per press: a held key does not repeat.
    if (const Direction swipe = swipeForKey(code); swipe != Direction::None) didSwipe(swipe);
}
