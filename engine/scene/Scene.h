// The root of a screen: a node the size of the visible area, run by the director's stack.
#pragma once
#include "scene/Node.h"

namespace tern {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene();
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
};

}  // namespace tern
