// A plain first screen for the desktop program until the title screen is wired in: the
// background pattern over the whole visible area and the game's name.
#pragma once
#include "app/BaseScene.h"

class PlaceholderScene : public BaseScene {
public:
    static PlaceholderScene* create();
    bool init() override;

    static constexpr int TAG_TITLE = 100;

protected:
    PlaceholderScene() = default;
};
