// Draws nodes that rarely change (a screen's background, its panels and buttons) into a picture
// of the viewport's size, and shows that picture each frame as one opaque quad: on a software
// rasteriser, several full-screen layers blended over each other cost one copy instead.
//
// The nodes stay where they are in the scene (their parents, names, touch order), and are left
// out of the frame where they sit (Node::setDrawnOnlyBy); this layer draws them, in the order they
// were added, with its own renderer into its texture, redrawing there only what changed (the
// renderer's damage tracking), when it is visited. Its quad goes where the layer sits among its
// siblings. The pixels are those of the plain painter's order provided nothing drawn between the
// layer and a member lies under that member: the picture is blended exactly as the framebuffer
// would be (same blend functions, same order, 8 bits a channel, over the same clear) and copied
// one texel a pixel. Drawing for reference draws the members where they sit instead, so tests can
// compare the two.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "renderer/QuadCommand.h"
#include "renderer/QuadVertex.h"
#include "scene/Node.h"

namespace tern {

class Renderer;
class Texture2D;

class BakedLayer : public Node {
public:
    static BakedLayer* create();
    ~BakedLayer() override;

    /// From now on draws `node` into the picture, after the members added before it. A member
    /// is a node of the same scene that comes after the layer in drawing order (so that it is
    /// never left out of a frame before the layer knows whether it can bake), drawn through its
    /// parent's transform of the frame; hiding the layer hides its members.
    void addMember(Node* node);
    size_t getMemberCount() const { return members_.size(); }
    /// Whether the last visit drew the picture (false: the members were drawn where they sit,
    /// because the GL offers no framebuffer for the texture, or the view rotates).
    bool isBaking() const { return baking_; }
    /// How many visits have redrawn part of the picture.
    uint64_t getRedrawCount() const { return redraws_; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

private:
    BakedLayer();
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    bool ensureTarget(int width, int height);
    void releaseTarget();
    /// Gives the members back to the frame they sit in, for good.
    void drawMembersInPlace();
    bool bake(Renderer* renderer);

    std::vector<Node*> members_;  // retained
    std::unique_ptr<Renderer> own_;
    Texture2D* texture_ = nullptr;
    unsigned framebuffer_ = 0;
    int width_ = 0, height_ = 0;
    bool drawnOnce_ = false;
    bool failed_ = false;
    bool baking_ = false;
    uint64_t redraws_ = 0;
    Quad quad_{};
    QuadCommand command_;
};

}  // namespace tern
