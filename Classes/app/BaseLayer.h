// The base of every full-screen layer of the game: the visible size and its centre, the scale
// factor, and the device's back key turned into one virtual call, onBackmenuButton().
#pragma once
#include <functional>
#include <utility>

#include "tern.h"

class BaseLayer : public tern::Layer {
public:
    /// Initialises the layer and turns back-key handling on; derived layers call it first.
    bool init() override;
    /// The back key (code 6) on release calls onBackmenuButton(); every other key is ignored.
    void onKeyReleased(tern::KeyCode code, tern::Event* event) override;
    /// What the back key does on this screen; nothing by default.
    virtual void onBackmenuButton();

    /// How the layer replaces the scene it is shown in: the scene hands this over as it adds the
    /// layer, so that the layer never casts its parent to find out.
    void setReplaceScene(std::function<void(tern::Scene*)> replace) { sceneReplacer = std::move(replace); }

protected:
    BaseLayer();
    /// Replaces the scene the layer is shown in with `next`, through what the scene handed
    /// over, or through the plain half-second fade when it handed nothing.
    void replaceScene(tern::Scene* next) const;

    float visibleHeight;
    float visibleWidth;
    float centerY;
    float centerX;
    float scaleFactor;

private:
    std::function<void(tern::Scene*)> sceneReplacer;
};
