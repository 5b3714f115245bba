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
    void init(float globalZOrder, const Mat4& modelView = Mat4());
    std::function<void()> func;
    const Mat4& getModelView() const { return modelView_; }
    void execute() const {
        if (func) func();
    }

private:
    Mat4 modelView_;
};

}  // namespace tern
