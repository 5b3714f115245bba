// A unit of drawing queued during the scene traversal and executed by the renderer in
// global-z order (stable) later in the same frame.
#pragma once

namespace tern {

class RenderCommand {
public:
    enum class Type { QUAD, CUSTOM };
    virtual ~RenderCommand() = default;
    Type getType() const { return type_; }
    float getGlobalZOrder() const { return globalZOrder_; }

protected:
    explicit RenderCommand(Type type) : type_(type) {}
    Type type_;
    float globalZOrder_ = 0.f;
};

}  // namespace tern
