// The scene-graph node: children ordered by z then arrival, tags and names, transform,
// opacity and colour, visibility, actions and scheduled updates.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "core/Types.h"

namespace tern {

class Action;
class GLProgram;
class Renderer;
class SceneContext;
class Touch;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- tree ---------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    /// Children in drawing order (z, then arrival) once the node has been visited or sorted.
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    /// Sorts children by z, then arrival order (stable).
    void sortAllChildren();

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setGlobalZOrder(float z) { globalZOrder_ = z; }
    float getGlobalZOrder() const { return globalZOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // --- geometry -----------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    virtual const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return getPosition().x; }
    float getPositionY() const { return getPosition().y; }
    void setPositionX(float x) { setPosition(Vec2(x, getPosition().y)); }
    void setPositionY(float y) { setPosition(Vec2(getPosition().x, y)); }
    /// Normalised anchor: (0, 0) bottom left, (0.5, 0.5) centre.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    /// When set the node's position is its bottom-left corner whatever the anchor (scenes, layers).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }
    virtual void setScale(float scale);
    void setScale(float sx, float sy);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    /// The x scale (asserting in spirit that x and y agree).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Degrees, clockwise.
    virtual void setRotation(float degrees);
    virtual float getRotation() const { return rotation_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    /// Visible, and so is every node above it: a hidden parent hides its whole subtree.
    bool isVisibleInTree() const;

    // --- colour and opacity -------------------------------------------------------------
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    /// Children take this node's opacity (colour) times their own.
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- transforms ---------------------------------------------------------------------
    virtual const Mat4& getNodeToParentTransform() const;
    Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    /// The content rectangle in the parent's coordinates (axis-aligned hull).
    Rect getBoundingBox() const;

    // --- lifecycle ----------------------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    /// Stops actions and scheduled call-backs, recursively.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- drawing ------------------------------------------------------------------------
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    /// The world transform computed for this node in the current frame's visit.
    const Mat4& getModelViewTransform() const { return modelViewTransform_; }
    /// While set, the node and its subtree are drawn only when visited with this renderer (a
    /// layer that bakes them into a picture) and left out of every other one's frame, except
    /// when that one draws for reference. Null (the default) draws it wherever it is visited.
    void setDrawnOnlyBy(Renderer* renderer) { drawnOnlyBy_ = renderer; }
    Renderer* getDrawnOnlyBy() const { return drawnOnlyBy_; }
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const { return glProgram_; }

    // --- scheduling ---------------------------------------------------------------------
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    /// Holds the updates, schedules and actions of this node and everything below it (particle
    /// systems included) until resumeTree; nodes added meanwhile run as usual.
    void pauseTree();
    void resumeTree();

    // --- actions ------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    /// The loop this node runs in: the context installed when it was made.
    SceneContext* getContext() const { return context_; }

    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

protected:
    Node();
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    void setDirty() { transformDirty_ = true; }
    void insertChild(Node* child, int z);

    SceneContext* context_ = nullptr;
    std::vector<Node*> children_;
    Node* parent_ = nullptr;
    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    int localZOrder_ = 0;
    float globalZOrder_ = 0.f;
    unsigned long orderOfArrival_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;
    bool visible_ = true;
    bool running_ = false;
    bool ignoreAnchorPointForPosition_ = false;
    bool reorderChildDirty_ = false;
    uint8_t realOpacity_ = 255, displayedOpacity_ = 255;
    Color3B realColor_, displayedColor_;
    bool cascadeOpacity_ = false, cascadeColor_ = false;
    mutable Mat4 transform_;
    mutable bool transformDirty_ = true;
    Mat4 modelViewTransform_;
    GLProgram* glProgram_ = nullptr;
    Renderer* drawnOnlyBy_ = nullptr;
    void* userData_ = nullptr;
};

}  // namespace tern
