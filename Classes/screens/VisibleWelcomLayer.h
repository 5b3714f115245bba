// Receives the back key on the title screen and asks the host to confirm quitting.
#pragma once
#include "app/BaseLayer.h"

class VisibleWelcomLayer : public BaseLayer {
public:
    static VisibleWelcomLayer* create();
    void onBackmenuButton() override;

protected:
    VisibleWelcomLayer() = default;
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);
};
