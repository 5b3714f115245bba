// The base of every full-screen layer of the game: the visible size and its centre, the scale
// factor, and the device's back key turned into one virtual call, onBackmenuButton().
#pragma once
#include "tern.h"

class BaseLayer : public tern::Layer {
public:
    /// Initialises the layer and turns back-key handling on; derived layers call it first.
    bool init() override;
    /// The back key (code 6) on release calls onBackmenuButton(); every other key is ignored.
    void onKeyReleased(tern::KeyCode code, tern::Event* event) override;
    /// What the back key does on this screen; nothing by default.
    virtual void onBackmenuButton();

protected:
    BaseLayer();

    float visibleHeight;
    float visibleWidth;
    float centerY;
    float centerX;
    float scaleFactor;
};
