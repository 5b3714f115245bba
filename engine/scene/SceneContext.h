// What the scene graph uses of the loop that runs it: the scheduler and action manager that
// tick its nodes, the dispatcher their listeners hear input from, the texture cache their
// pictures come from, the visible area and content scale they lay out in, and the scene stack a
// transition hands over on. The owner of the loop (the director) implements it and installs
// itself before it makes or runs any node; a node keeps the context installed when it was made
// (Node::getContext), so nothing in the scene layer reaches up for the director.
#pragma once
#include "core/Types.h"

namespace tern {

class ActionManager;
class EventDispatcher;
class Scene;
class Scheduler;
class TextureCache;

class SceneContext {
public:
    /// The context new nodes are made in; null until the loop's owner installs one.
    static SceneContext* installed();
    static void install(SceneContext* context);

    virtual Scheduler* getScheduler() const = 0;
    virtual ActionManager* getActionManager() const = 0;
    virtual EventDispatcher* getEventDispatcher() const = 0;
    virtual TextureCache* getTextureCache() const = 0;

    /// The design area the window shows now; scenes and layers start at this size.
    virtual Size getVisibleSize() const = 0;
    /// Texture pixels per design unit.
    virtual float getContentScaleFactor() const = 0;
    /// Where a design point lands in the window's drawable pixels (scissor boxes).
    virtual Vec2 designToDrawable(const Vec2& designPoint) const = 0;

    /// The scene stack, as far as a transition between two scenes needs it.
    virtual Scene* getRunningScene() const = 0;
    /// Whether the scene change under way replaces the outgoing scene (not a push).
    virtual bool isSendCleanupToScene() const = 0;
    virtual void replaceScene(Scene* scene) = 0;

protected:
    SceneContext() = default;
    ~SceneContext() = default;
    SceneContext(const SceneContext&) = default;
    SceneContext& operator=(const SceneContext&) = default;
};

}  // namespace tern
