// Collects the frame's commands, sorts them by global z (stable) and executes them, batching
// consecutive quads of one material into one draw call.
#pragma once
#include <cstddef>
#include <vector>

#include "renderer/Sprite_fwd.h"

namespace tern {

class RenderCommand;

class Renderer {
public:
    Renderer();
    ~Renderer();
    /// The command must stay alive until render() has run.
    void addCommand(RenderCommand* command);
    /// Sorts and executes the queue, then empties it.
    void render();
    void clearCommands();
    size_t getQueuedCount() const { return queue_.size(); }

    /// Draw calls issued in the last rendered frame (custom commands count what they report).
    size_t getDrawnBatches() const { return drawnBatches_; }
    size_t getDrawnVertices() const { return drawnVertices_; }
    void addDrawnBatches(size_t n) { drawnBatchesThisFrame_ += n; }
    void addDrawnVertices(size_t n) { drawnVerticesThisFrame_ += n; }

    /// With reference drawing on, every command is drawn in queue order with its own blending and
    /// no shortcut: the picture the ordinary path must reproduce exactly (tests compare the two).
    void setReferenceDrawing(bool on) { referenceDrawing_ = on; }
    bool isReferenceDrawing() const { return referenceDrawing_; }

    /// Called once GL exists: creates the shared buffers.
    void initGLView();

private:
    void flushQuads();
    std::vector<RenderCommand*> queue_;
    std::vector<QuadVertexData> batchVertices_;
    std::vector<unsigned short> batchIndices_;
    size_t drawnBatches_ = 0, drawnVertices_ = 0;
    size_t drawnBatchesThisFrame_ = 0, drawnVerticesThisFrame_ = 0;
    bool referenceDrawing_ = false;
};

}  // namespace tern
