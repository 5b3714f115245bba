/*
 * Fills a command that can be reused, keeping only the quads pointer; setOpaque() has to come
 * after init().
 */
#include "renderer/QuadCommand.h"

namespace tern {

void QuadCommand::init(float globalZOrder, unsigned textureName, GLProgram* program, const BlendFunc& blend,
                       const Quad* quads, size_t quadCount) {
    globalZOrder_ = globalZOrder;
    textureName_ = textureName;
    program_ = program;
    blend_ = blend;
    quads_ = quads;
    quadCount_ = quadCount;
    opaque_ = false;
}

}  // namespace tern
