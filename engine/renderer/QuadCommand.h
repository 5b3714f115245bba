// Textured quads with one texture, program and blend function. Consecutive quad commands that
// agree on all three are drawn together in one call.
#pragma once
#include <cstddef>

#include "core/Types.h"
#include "renderer/QuadVertex.h"
#include "renderer/RenderCommand.h"

namespace tern {

class GLProgram;

class QuadCommand : public RenderCommand {
public:
    QuadCommand() : RenderCommand(Type::QUAD) {}
    /// quads are world-space and must stay valid until the frame is rendered.
    void init(float globalZOrder, unsigned textureName, GLProgram* program, const BlendFunc& blend, const Quad* quads,
              size_t quadCount);
    unsigned getTextureName() const { return textureName_; }
    GLProgram* getProgram() const { return program_; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    const Quad* getQuads() const { return quads_; }
    size_t getQuadCount() const { return quadCount_; }
    /// Opaque quads cover what is under them completely: an opaque texture, every corner's
    /// alpha full, and a blend function that then leaves the destination out. The renderer draws
    /// them without blending and before what they hide. init() clears it.
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool isOpaque() const { return opaque_; }

private:
    unsigned textureName_ = 0;
    GLProgram* program_ = nullptr;
    BlendFunc blend_;
    const Quad* quads_ = nullptr;
    size_t quadCount_ = 0;
    bool opaque_ = false;
};

}  // namespace tern
