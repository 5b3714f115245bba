// Collects the frame's commands, sorts them by global z (stable) and executes them, batching
// consecutive quads of one material into one draw call.
//
// Opaque draws (see QuadCommand::setOpaque, CustomCommand::setOpaque) are drawn without blending.
// Everything is drawn in the painter's order: the framebuffer has no depth or stencil buffer,
// because a software rasteriser fills much faster without one (it can then drop what a later
// opaque draw covers by itself). Hiding what is covered is left to the scenes, which know it.
// Vertices go through buffer objects: the quads of a run in one upload, immediate primitives in
// buffers of a pool that is reused every frame.
//
// A frame is drawn in three steps: prepareFrame() sorts the queue and works out which pixels can
// differ from the last frame (DamageTracker, fed every command's bounds and fingerprint);
// renderPass() draws the queue under the scissor the caller set, once for each rectangle; and
// endFrame() empties the queue. render() does all three over the whole framebuffer.
#pragma once
#include <cstddef>
#include <vector>

#include <GLES2/gl2.h>

#include "core/Types.h"
#include "renderer/DamageTracker.h"
#include "renderer/QuadVertex.h"

namespace tern {

class CustomCommand;
class GLProgram;
class RenderCommand;

class Renderer {
public:
    Renderer();
    ~Renderer();
    /// The command must stay alive until render() has run.
    void addCommand(RenderCommand* command);
    /// Sorts and executes the queue over the whole framebuffer, then empties it. What it drew is
    /// not tracked: the next prepared frame is redrawn whole.
    void render();

    /// Sorts the queue and returns the rectangles of a framebuffer of this size whose pixels may
    /// differ from the last frame (empty when none can). bufferAge: how many shown frames old
    /// the back buffer's pixels are (1: the last frame's; 0: unknown, which redraws it all);
    /// whole redraws it all. The viewport must be set: it says where world positions land.
    const std::vector<DamageTracker::Box>& prepareFrame(int framebufferWidth, int framebufferHeight, int bufferAge,
                                                        bool whole);
    /// Draws the prepared queue, clipped to `clip` (the scissor the caller set): commands wholly
    /// outside it are left out.
    void renderPass(const DamageTracker::Box& clip);
    /// Empties the queue. shown: the frame was drawn and will be swapped in.
    void endFrame(bool shown);
    /// For a frame redrawn in part, after prepareFrame, with the clear colour set: when the first
    /// draws of the queue have stayed the same for a while, keeps their picture (the clear colour
    /// and those draws, over the whole framebuffer) in a texture; each rectangle then starts from
    /// it instead of from the clear colour and those draws. True when the passes of this frame
    /// start from it, so that the caller must not clear under them.
    bool prepareUnderlay();
    /// Draws in the underlay's place (the next frame that draws starts from the clear colour).
    void dropUnderlay() { underlayCommands_ = 0; }
    /// The draws at the head of the queue that the underlay holds (0: none).
    size_t getUnderlayCommands() const { return underlayCommands_; }
    /// The last frame drawn started its rectangles from the underlay.
    bool wasLastFrameFromUnderlay() const { return lastFromUnderlay_; }
    /// Every frame is drawn whole while on; so is it while drawing for reference.
    void setFullFrames(bool on) { fullFrames_ = on; }
    bool drawsFullFrames() const { return fullFrames_ || referenceDrawing_; }
    /// Something else drew on the framebuffer: the next frame is redrawn whole.
    void invalidateFrame() { damage_.invalidate(); }
    const DamageTracker& getDamageTracker() const { return damage_; }
    void clearCommands();
    size_t getQueuedCount() const { return queue_.size(); }

    /// Draw calls issued in the last rendered frame (custom commands count what they report).
    size_t getDrawnBatches() const { return drawnBatches_; }
    size_t getDrawnVertices() const { return drawnVertices_; }
    /// Draws of the last frame that were drawn opaque (without blending).
    size_t getOpaqueDraws() const { return opaqueDraws_; }
    /// Draws of the last frame sampled with GL_NEAREST because each texel covered one pixel.
    size_t getNearestDraws() const { return nearestDraws_; }
    void addDrawnBatches(size_t n) { drawnBatchesThisFrame_ += n; }
    void addDrawnVertices(size_t n) { drawnVerticesThisFrame_ += n; }

    /// With reference drawing on, every command is drawn in queue order with its own blending and
    /// no shortcut: the picture the ordinary path must reproduce exactly (tests compare the two).
    void setReferenceDrawing(bool on) { referenceDrawing_ = on; }
    bool isReferenceDrawing() const { return referenceDrawing_; }

    /// Copies bytes into a vertex buffer of this frame's pool and leaves it bound to
    /// GL_ARRAY_BUFFER; attribute offsets are then from 0. For vertices made while drawing.
    GLuint streamVertices(const void* data, size_t bytes);

    /// Called once GL exists: creates the shared buffers.
    void initGLView();
    /// Deletes the buffers it made, for a renderer that goes while its GL context stays (one a
    /// node draws with); the next frame would make them again.
    void releaseGLObjects();
    /// Draws one small quad in every state the renderer draws quads in (plain and tinted,
    /// sampled linearly and nearest, blended and not, from textures of both layouts whose sides
    /// are and are not powers of two), so that a software driver builds the shaders of those
    /// states now rather than in the frame that first needs one. For start-up, under a scissor
    /// that keeps it out of sight.
    void warmUpQuadStates();

private:
    struct Draw {
        bool custom = false;
        bool opaque = false;
        // Quads: a range of segmentVertices_ drawn with one material.
        unsigned texture = 0;
        // Sampled with GL_NEAREST: every texel lands on one pixel, so filtering would only cost.
        bool nearest = false;
        GLProgram* program = nullptr;
        BlendFunc blend;
        size_t firstVertex = 0, vertexCount = 0;
        CustomCommand* command = nullptr;
    };
    struct StreamBuffer {
        GLuint name = 0;
        size_t capacity = 0;
    };

    void renderRange(size_t begin, size_t end);
    void trackDamage();
    DamageTracker::Box pixelBox(float minX, float minY, float maxX, float maxY) const;
    bool inClip(size_t command) const;
    bool samplesTexelsOneToOne(const Quad* quads, size_t count, unsigned texture) const;
    void buildSegment(size_t begin, size_t end);
    void execute(const Draw& draw);
    /// Points the position, colour and texture attributes at quad vertices starting `base` bytes
    /// into the bound GL_ARRAY_BUFFER, with the shared quad indices bound.
    void pointQuadAttributes(size_t base);
    void ensureIndexBuffer();
    void drawUnderlay(const DamageTracker::Box& clip);

    std::vector<RenderCommand*> queue_;
    std::vector<Draw> draws_;
    std::vector<QuadVertex> segmentVertices_;
    GLuint segmentBuffer_ = 0;
    std::vector<StreamBuffer> streamPool_;
    size_t streamNext_ = 0;
    GLuint indexBuffer_ = 0;
    // The stock textured programs, looked up each frame: quads of the coloured one whose corners
    // are all opaque white are drawn with the plain one.
    GLProgram* texColorProgram_ = nullptr;
    GLProgram* texProgram_ = nullptr;
    // World position to framebuffer pixel, x and y apart; valid when the projection neither
    // rotates nor shears.
    bool pixelMappingValid_ = false;
    double pixelScaleX_ = 1, pixelScaleY_ = 1, pixelOffsetX_ = 0, pixelOffsetY_ = 0;
    size_t drawnBatches_ = 0, drawnVertices_ = 0, opaqueDraws_ = 0, nearestDraws_ = 0;
    size_t drawnBatchesThisFrame_ = 0, drawnVerticesThisFrame_ = 0, opaqueDrawsThisFrame_ = 0;
    size_t nearestDrawsThisFrame_ = 0;
    bool referenceDrawing_ = false;
    bool fullFrames_ = false;
    DamageTracker damage_;
    // Each queued command's pixel bounds (whole framebuffer when unknown), by queue position.
    std::vector<DamageTracker::Box> commandBoxes_;
    // The bounds of each part of a custom command that reports more than one, by queue
    // position: a range of partBoxes_ (empty for the rest).
    struct PartRange {
        size_t begin = 0, end = 0;
    };
    std::vector<PartRange> commandParts_;
    std::vector<DamageTracker::Box> partBoxes_;
    // What each command reported (its boxes and fingerprints), this frame's and the last.
    std::vector<uint64_t> commandPrints_, lastCommandPrints_;
    // The underlay: a framebuffer-sized texture holding the picture of the first
    // underlayCommands_ draws; valid while those stay as they were.
    GLuint underlayFramebuffer_ = 0, underlayTexture_ = 0;
    int underlayWidth_ = 0, underlayHeight_ = 0;
    size_t underlayCommands_ = 0;
    // Frames in a row whose head of the queue stayed the same, and the shortest such head.
    int steadyFrames_ = 0;
    size_t steadyCommands_ = 0;
    // This frame's passes start from the underlay; and the last frame's did.
    bool fromUnderlay_ = false;
    bool lastFromUnderlay_ = false;
    DamageTracker::Box clip_;
    size_t preparedCount_ = 0;
    uint64_t frameSerial_ = 0;
    int framebufferWidth_ = 0, framebufferHeight_ = 0;
};

}  // namespace tern
