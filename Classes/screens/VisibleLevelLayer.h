// Receives the back key on the level selection screen: back to a new title screen.
#pragma once
#include "app/BaseLayer.h"

class VisibleLevelLayer : public BaseLayer {
public:
    static VisibleLevelLayer* create();
    void onBackmenuButton() override;

protected:
    VisibleLevelLayer() = default;
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);
};
