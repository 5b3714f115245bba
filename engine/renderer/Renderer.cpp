#include "renderer/Renderer.h"

#include <algorithm>

#include "renderer/CustomCommand.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadCommand.h"
#include "scene/Sprite.h"

namespace tern {

namespace {

// One index buffer pattern per quad (two triangles); 16-bit indices cap a batch at 16384 quads.
constexpr size_t kMaxQuadsPerBatch = 65536 / 4;

struct PendingBatch {
    unsigned texture = 0;
    GLProgram* program = nullptr;
    BlendFunc blend;
    bool active = false;
};

PendingBatch g_pending;

}  // namespace

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::initGLView() {
    batchVertices_.reserve(4 * 1024);
    batchIndices_.reserve(6 * 1024);
    GL::invalidateStateCache();
}

void Renderer::addCommand(RenderCommand* command) {
    if (command) queue_.push_back(command);
}

void Renderer::clearCommands() { queue_.clear(); }

void Renderer::flushQuads() {
    if (!g_pending.active || batchVertices_.empty()) {
        g_pending.active = false;
        batchVertices_.clear();
        return;
    }
    const size_t quadCount = batchVertices_.size() / 4;
    if (batchIndices_.size() < quadCount * 6) {
        batchIndices_.clear();
        for (size_t q = 0; q < std::max(quadCount, size_t(1024)) && q < kMaxQuadsPerBatch; ++q) {
            const auto base = static_cast<unsigned short>(q * 4);
            // Quad corners arrive as bl, br, tl, tr.
            batchIndices_.insert(batchIndices_.end(),
                                 {base, static_cast<unsigned short>(base + 1), static_cast<unsigned short>(base + 2),
                                  static_cast<unsigned short>(base + 3), static_cast<unsigned short>(base + 2),
                                  static_cast<unsigned short>(base + 1)});
        }
    }
    g_pending.program->use();
    g_pending.program->setUniformsForBuiltins(Mat4());
    GL::bindTexture2D(g_pending.texture);
    GL::blendFunc(g_pending.blend.src, g_pending.blend.dst);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const auto* base = reinterpret_cast<const unsigned char*>(batchVertices_.data());
    const GLsizei stride = sizeof(QuadVertexData);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(QuadVertexData, x));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(QuadVertexData, r));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(QuadVertexData, u));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quadCount * 6), GL_UNSIGNED_SHORT, batchIndices_.data());
    drawnBatchesThisFrame_ += 1;
    drawnVerticesThisFrame_ += quadCount * 6;
    batchVertices_.clear();
    g_pending.active = false;
}

void Renderer::render() {
    drawnBatchesThisFrame_ = 0;
    drawnVerticesThisFrame_ = 0;
    // Most frames queue everything at one global z: skip the sort, and with it the merge
    // buffer that std::stable_sort allocates on every call.
    const auto byZ = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalZOrder() < b->getGlobalZOrder();
    };
    if (!std::is_sorted(queue_.begin(), queue_.end(), byZ)) std::stable_sort(queue_.begin(), queue_.end(), byZ);
    // Commands may queue further commands while they run; index, do not iterate.
    for (size_t i = 0; i < queue_.size(); ++i) {
        RenderCommand* command = queue_[i];
        if (command->getType() == RenderCommand::Type::QUAD) {
            auto* quad = static_cast<QuadCommand*>(command);
            if (!quad->getProgram() || !quad->getQuads() || quad->getQuadCount() == 0) continue;
            // A command may hold more quads than one batch can index: it then fills several.
            const Quad* quads = quad->getQuads();
            size_t remaining = quad->getQuadCount();
            while (remaining > 0) {
                const bool same = g_pending.active && g_pending.texture == quad->getTextureName() &&
                                  g_pending.program == quad->getProgram() && g_pending.blend == quad->getBlendFunc();
                if (!same || batchVertices_.size() / 4 >= kMaxQuadsPerBatch) {
                    flushQuads();
                    g_pending.texture = quad->getTextureName();
                    g_pending.program = quad->getProgram();
                    g_pending.blend = quad->getBlendFunc();
                    g_pending.active = true;
                }
                const size_t n = std::min(remaining, kMaxQuadsPerBatch - batchVertices_.size() / 4);
                for (size_t q = 0; q < n; ++q) {
                    const Quad& src = quads[q];
                    for (const QuadVertex* v : {&src.bl, &src.br, &src.tl, &src.tr})
                        batchVertices_.push_back(QuadVertexData{v->x, v->y, v->r, v->g, v->b, v->a, v->u, v->v});
                }
                quads += n;
                remaining -= n;
            }
        } else {
            flushQuads();
            auto* custom = static_cast<CustomCommand*>(command);
            DrawPrimitives::setModelView(custom->getModelView());
            custom->execute();
        }
    }
    flushQuads();
    queue_.clear();
    drawnBatches_ = drawnBatchesThisFrame_;
    drawnVertices_ = drawnVerticesThisFrame_;
}

}  // namespace tern
