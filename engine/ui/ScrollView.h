// A vertical (or horizontal) window onto a larger content node. Dragging scrolls the content;
// every touch is also let through to the handlers below.
#pragma once
#include <GLES2/gl2.h>

#include "renderer/CustomCommand.h"
#include "scene/Layer.h"

namespace tern {

class ScrollView : public Layer {
public:
    enum class Direction { HORIZONTAL, VERTICAL, BOTH };

    /// container may be null and set later.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container);
    ~ScrollView() override;

    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    /// The container's position; clamped to the content's extent while dragging only.
    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    /// Where dragging stops at the content's far end: the offset that shows its last part
    /// (for content whose tail is empty room); (0, 0), the content's own edge, by default.
    void setMaxContainerOffset(const Vec2& offset) { maxOffset_ = offset; }
    bool isDragging() const { return dragging_; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

private:
    ScrollView();
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    Node* container_ = nullptr;
    Size viewSize_;
    Direction direction_ = Direction::VERTICAL;
    Vec2 maxOffset_;
    Vec2 lastTouch_;
    bool dragging_ = false;
    bool touching_ = false;
    Touch* trackedTouch_ = nullptr;
    // Clipping to the view: a scissor set before the children draw and restored after them.
    CustomCommand beforeChildren_, afterChildren_;
    bool scissorWasEnabled_ = false;
    GLint savedScissor_[4] = {0, 0, 0, 0};
};

}  // namespace tern
