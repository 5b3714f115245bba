// The root of a screen: a node the size of the visible area, run by the director's stack.
#pragma once
#include "scene/Node.h"

namespace tern {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

    /// The window's visible area changed size. A scene that can lay itself out again does so
    /// and takes the new size as its content size; by default it keeps its shape and the
    /// window shows it whole, scaled, with bars around it.
    virtual void onVisibleSizeChanged(const Size& visible);
    /// The design area this scene draws now: its content size.
    virtual Size getDisplaySize() const { return getContentSize(); }

protected:
    Scene();
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
};

}  // namespace tern
