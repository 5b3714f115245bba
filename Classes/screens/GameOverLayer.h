// The result overlay shown over the playfield when a level ends: the title, the stars of a win and
// the high score, replay, next and rate buttons. A win records its stars and the next level.
#pragma once
#include <functional>
#include <utility>

#include "app/BaseLayer.h"
#include "tern.h"

class GameOverLayer : public BaseLayer {
public:
    /// A new overlay for a level that ended; rate is the share of the field left, in percent.
    /// Handed to the release pool: the caller adds it as a child.
    static GameOverLayer* init(bool win, float rate);
    ~GameOverLayer() override;

    void startAction();
    void willAppearLayer();
    void willShowButtonBg();
    void willShowButton();
    /// Flies up to three nodes to the star places, all starting together.
    void faceInComponents(tern::Array* components);
    void startUpdateLevel(int stars);

    void onHighScoreMenu(tern::Ref* sender);
    void onReplayMenu(tern::Ref* sender);
    void onNextMenu(tern::Ref* sender);
    void onRateMenu(tern::Ref* sender);

    /// What replay and next ask of the playfield that shows the overlay; it hands them over
    /// when it adds the overlay. Without them the two buttons do nothing.
    struct PlayfieldCalls {
        std::function<void()> replayLevel;
        std::function<void()> playNextLevel;
    };
    void setPlayfieldCalls(PlayfieldCalls calls) { playfield = std::move(calls); }

    /// Where the next button is, in the coordinates a touch arrives in.
    tern::Vec2 nextButtonPlace() const;

    bool getIsWin() const { return isWin; }
    float getCompleteRate() const { return completeRate; }
    tern::Array* getStarList() const { return starList; }

private:
    /// The share of the field cleared, under the buttons; it fades in with them.
    void addClearedShare(float cleared);
    GameOverLayer() = default;
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);
    bool initWithResult(bool win, float rate);

    bool isWin = false;
    float completeRate = 0.f;
    tern::Array* starList = nullptr;
    tern::MenuItemImage* nextButton = nullptr;
    int earnedStars = 0;
    PlayfieldCalls playfield;
};
