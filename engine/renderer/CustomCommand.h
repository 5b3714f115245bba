// A command whose function the renderer calls when it reaches it; for nodes that issue their
// own GL calls.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Types.h"
#include "renderer/RenderCommand.h"

namespace tern {

class CustomCommand : public RenderCommand {
public:
    CustomCommand() : RenderCommand(Type::CUSTOM) {}
    /// The model-view transform is made current for immediate-mode primitives while func runs.
    /// Also clears the two flags below and the damage.
    void init(float globalZOrder, const Mat4& modelView = Mat4());
    std::function<void()> func;
    const Mat4& getModelView() const { return modelView_; }

    /// The function covers every pixel it draws with an opaque colour, drawn without blending
    /// unless the renderer is drawing for reference (Renderer::isReferenceDrawing). The renderer
    /// may then draw it before the commands queued ahead of it, where it hides them.
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool isOpaque() const { return opaque_; }
    /// The function changes GL state that the commands after it rely on (a scissor box, say):
    /// the renderer then moves nothing across it.
    void setChangesState(bool changes) { changesState_ = changes; }
    bool changesState() const { return changesState_; }
    /// What the function draws, for drawing only what changed: the bounds of its pixels in the
    /// model-view's space, and a key that differs whenever what it draws within them does (its
    /// colours, geometry, textures; the transform is accounted for apart). A command given
    /// none counts as changed every frame over the whole screen: right, but never cheap.
    void setDamage(const Rect& localBounds, uint64_t contentKey) {
        damageParts_.clear();
        addDamagePart(localBounds, contentKey);
    }
    /// The same for one part of what it draws, in drawing order: a command that draws many
    /// shapes in one go (the triangles of a fill) may report each, so that a change of one
    /// redraws only around that one. Every key must also cover what the parts share.
    void addDamagePart(const Rect& localBounds, uint64_t contentKey) {
        damageParts_.push_back(DamagePart{localBounds, contentKey});
        hasDamage_ = true;
    }
    struct DamagePart {
        Rect bounds;
        uint64_t key = 0;
    };
    bool hasDamage() const { return hasDamage_; }
    const std::vector<DamagePart>& getDamageParts() const { return damageParts_; }
    void execute() const {
        if (func) func();
    }

private:
    Mat4 modelView_;
    bool opaque_ = false;
    bool changesState_ = false;
    bool hasDamage_ = false;
    // Kept between frames, so that reporting the parts allocates nothing once they fit.
    std::vector<DamagePart> damageParts_;
};

}  // namespace tern
