// The scene in which one level is played: the playfield, background and all.
#pragma once
#include "app/BaseScene.h"

class MainGameLayer;

class MainScene : public BaseScene {
public:
    static MainScene* create();
    bool init() override;
    /// The playfield of this scene.
    MainGameLayer* getGameLayer() const { return gameLayer; }
    /// Pauses the level, overlay and all.
    void pauseForAbsence() override;

protected:
    SoundManager::Music music() const override { return SoundManager::Music::Play; }

private:
    MainGameLayer* gameLayer = nullptr;
};
