// The base of every scene of the game: the screen scale factor, and the two ways the game
// changes scene (push and replace), both through a half-second fade.
#pragma once
#include "app/SoundManager.h"
#include "tern.h"

class BaseScene : public tern::Scene {
public:
    bool init() override;

    /// Pushes scene over the running one with a 0.5 s fade; a pop returns to the scene below.
    void moveToNewScene(tern::Scene* scene);
    /// Replaces the running scene with scene through a 0.5 s fade.
    void replaceToNewScene(tern::Scene* scene);
    /// The same for whatever scene is running.
    static void replaceWithFade(tern::Scene* scene);

    float getScaleFactor() const { return scaleFactor; }

    /// Starts the scene's music loop as it comes on screen.
    void onEnter() override;

    /// The player went away (another window took the focus, the window was minimised): a
    /// scene with something running pauses it. Nothing by default.
    virtual void pauseForAbsence() {}

protected:
    BaseScene();
    /// The loop the scene plays: the menus' one, unless the scene is play.
    virtual SoundManager::Music music() const { return SoundManager::Music::Menus; }

    float scaleFactor;
};
