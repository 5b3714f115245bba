// A command whose function the renderer calls when it reaches it; for nodes that issue their
// own GL calls.
#pragma once
#include <functional>

#include "core/Types.h"
#include "renderer/RenderCommand.h"

namespace tern {

class CustomCommand : public RenderCommand {
public:
    CustomCommand() : RenderCommand(Type::CUSTOM) {}
    /// The model-view transform is made current for immediate-mode primitives while func runs.
    /// Also clears the two flags below.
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
    void execute() const {
        if (func) func();
    }

private:
    Mat4 modelView_;
    bool opaque_ = false;
    bool changesState_ = false;
};

}  // namespace tern
