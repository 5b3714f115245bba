#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/Fingerprint.h"
#include "renderer/CustomCommand.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadCommand.h"
#include "renderer/Texture2D.h"

namespace tern {

namespace {

// One index pattern per quad (two triangles); 16-bit indices cap a batch at 16384 quads.
constexpr size_t kMaxQuadsPerBatch = 65536 / 4;
// Quad commands of at most this many quads report each quad's damage on its own.
constexpr size_t kQuadsTrackedOneByOne = 64;
// Frames the head of the queue must stay the same before its picture is kept: making it costs
// a whole frame's drawing of those draws, worth it only for a screen that keeps them a while.
constexpr int kUnderlaySettleFrames = 20;

/// Every corner of every quad is opaque white: multiplying by the vertex colour changes nothing.
bool allWhite(const Quad* quads, size_t count) {
    const auto* corners = reinterpret_cast<const QuadVertex*>(quads);
    for (size_t i = 0; i < count * 4; ++i) {
        const QuadVertex& c = corners[i];
        if ((c.r & c.g & c.b & c.a) != 255) return false;
    }
    return true;
}

bool isWhole(double v) { return std::fabs(v - std::round(v)) < 1e-3; }

}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
    // GL objects go with their context; there is nothing to free once it is gone.
    DrawPrimitives::forgetRenderer(this);
}

void Renderer::initGLView() {
    DrawPrimitives::setRenderer(this);
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    Texture2D::setStoresBgra(extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888") != nullptr);
    segmentVertices_.reserve(4 * 1024);
    draws_.reserve(256);
    GL::invalidateStateCache();
    indexBuffer_ = 0;
    segmentBuffer_ = 0;
    streamPool_.clear();
    // Names of the context that went.
    underlayFramebuffer_ = 0;
    underlayTexture_ = 0;
    underlayWidth_ = underlayHeight_ = 0;
    underlayCommands_ = 0;
}

void Renderer::releaseGLObjects() {
    for (const StreamBuffer& buffer : streamPool_) glDeleteBuffers(1, &buffer.name);
    streamPool_.clear();
    streamNext_ = 0;
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    indexBuffer_ = 0;
    segmentBuffer_ = 0;
}

void Renderer::warmUpQuadStates() {
    static const std::string texColorName = GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const std::string texName = GLProgramCache::SHADER_NAME_POSITION_TEXTURE;
    GLProgram* programs[2] = {GLProgramCache::getInstance()->getGLProgram(texName),
                              GLProgramCache::getInstance()->getGLProgram(texColorName)};
    const unsigned char white[4 * 4 * 4] = {0};
    std::vector<Texture2D*> textures;
    for (auto format : {Texture2D::PixelFormat::RGBA4444, Texture2D::PixelFormat::RGBA8888})
        for (int side : {3, 4}) {
            auto* texture = new Texture2D();
            if (texture->initWithData(white, side, side, format, false))
                textures.push_back(texture);
            else
                texture->release();
        }
    // A quad over the world's first unit, which the caller's scissor keeps to one pixel.
    const QuadVertex corners[4] = {{0, 0, 255, 255, 255, 128, 0, 1},
                                   {1, 0, 255, 255, 255, 128, 1, 1},
                                   {0, 1, 255, 255, 255, 128, 0, 0},
                                   {1, 1, 255, 255, 255, 128, 1, 0}};
    ensureIndexBuffer();
    streamNext_ = 0;
    for (Texture2D* texture : textures)
        for (GLProgram* program : programs)
            for (GLint filter : {GL_LINEAR, GL_NEAREST})
                for (bool blended : {true, false}) {
                    if (!program) continue;
                    program->use();
                    program->setUniformsForBuiltins(Mat4());
                    GL::bindTexture2D(texture->getName());
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                    if (blended)
                        GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                    else
                        GL::blendFunc(GL_ONE, GL_ZERO);
                    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
                    streamVertices(corners, sizeof corners);
                    pointQuadAttributes(0);
                    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
                }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (Texture2D* texture : textures) texture->release();
    streamNext_ = 0;
}

void Renderer::addCommand(RenderCommand* command) {
    if (command) queue_.push_back(command);
}

void Renderer::clearCommands() { queue_.clear(); }

void Renderer::ensureIndexBuffer() {
    if (indexBuffer_) return;
    std::vector<unsigned short> indices;
    indices.reserve(kMaxQuadsPerBatch * 6);
    for (size_t q = 0; q < kMaxQuadsPerBatch; ++q) {
        const auto base = static_cast<unsigned short>(q * 4);
        // Quad corners arrive as bl, br, tl, tr.
        for (unsigned short corner : {0, 1, 2, 3, 2, 1}) indices.push_back(static_cast<unsigned short>(base + corner));
    }
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned short)),
                 indices.data(), GL_STATIC_DRAW);
}

GLuint Renderer::streamVertices(const void* data, size_t bytes) {
    // Each upload takes a buffer of its own: writing into a buffer that a draw of this frame
    // still reads would make a software rasteriser finish that draw first. Buffers are reused
    // from frame to frame, so after the first frames nothing is allocated.
    if (streamNext_ == streamPool_.size()) {
        StreamBuffer fresh;
        glGenBuffers(1, &fresh.name);
        streamPool_.push_back(fresh);
    }
    StreamBuffer& buffer = streamPool_[streamNext_++];
    glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
    if (buffer.capacity < bytes) {
        size_t capacity = 4096;
        while (capacity < bytes) capacity *= 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        buffer.capacity = capacity;
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    return buffer.name;
}

bool Renderer::samplesTexelsOneToOne(const Quad* quads, size_t count, unsigned texture) const {
    if (!pixelMappingValid_) return false;
    const Texture2D* tex = Texture2D::forName(texture);
    if (!tex || !tex->filtersLinear()) return false;
    const double w = tex->getPixelsWide(), h = tex->getPixelsHigh();
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        // Upright and unrotated, on screen and in the texture.
        if (q.bl.y != q.br.y || q.tl.y != q.tr.y || q.bl.x != q.tl.x || q.br.x != q.tr.x) return false;
        if (q.bl.v != q.br.v || q.tl.v != q.tr.v || q.bl.u != q.tl.u || q.br.u != q.tr.u) return false;
        const double x0 = q.bl.x * pixelScaleX_ + pixelOffsetX_, x1 = q.br.x * pixelScaleX_ + pixelOffsetX_;
        const double y0 = q.bl.y * pixelScaleY_ + pixelOffsetY_, y1 = q.tl.y * pixelScaleY_ + pixelOffsetY_;
        const double s0 = q.bl.u * w, s1 = q.br.u * w, t0 = q.bl.v * h, t1 = q.tl.v * h;
        // Corners on pixel and texel boundaries, one texel per pixel: every pixel centre then
        // samples a texel centre, where linear filtering weighs in no neighbour.
        if (!isWhole(x0) || !isWhole(x1) || !isWhole(y0) || !isWhole(y1)) return false;
        if (!isWhole(s0) || !isWhole(s1) || !isWhole(t0) || !isWhole(t1)) return false;
        if (std::round(std::fabs(x1 - x0)) != std::round(std::fabs(s1 - s0)) ||
            std::round(std::fabs(y1 - y0)) != std::round(std::fabs(t1 - t0)))
            return false;
    }
    return true;
}

void Renderer::pointQuadAttributes(size_t base) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const GLsizei stride = sizeof(QuadVertex);
    auto at = [base](size_t field) { return reinterpret_cast<const void*>(base + field); };
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(QuadVertex, x)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          at(offsetof(QuadVertex, r)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(QuadVertex, u)));
}

void Renderer::buildSegment(size_t begin, size_t end) {
    draws_.clear();
    segmentVertices_.clear();
    for (size_t i = begin; i < end; ++i) {
        RenderCommand* command = queue_[i];
        // Nothing of it would land inside this pass's scissor.
        if (!inClip(i)) continue;
        if (command->getType() == RenderCommand::Type::CUSTOM) {
            Draw draw;
            draw.custom = true;
            draw.command = static_cast<CustomCommand*>(command);
            draw.opaque = draw.command->isOpaque();
            draws_.push_back(draw);
            continue;
        }
        auto* quad = static_cast<QuadCommand*>(command);
        if (!quad->getProgram() || !quad->getQuads() || quad->getQuadCount() == 0) continue;
        const bool opaque = quad->isOpaque();
        // Untinted quads skip the colour: a software rasteriser then interpolates one input less
        // per pixel, and a colour of exactly 1.0 times the texel is the texel.
        GLProgram* program = quad->getProgram();
        if (!referenceDrawing_ && program == texColorProgram_ && texProgram_ &&
            allWhite(quad->getQuads(), quad->getQuadCount()))
            program = texProgram_;
        const bool nearest =
            !referenceDrawing_ && samplesTexelsOneToOne(quad->getQuads(), quad->getQuadCount(), quad->getTextureName());
        // A command may hold more quads than one batch can index: it then fills several.
        const Quad* quads = quad->getQuads();
        size_t remaining = quad->getQuadCount();
        while (remaining > 0) {
            Draw* last = draws_.empty() ? nullptr : &draws_.back();
            const bool same = last && !last->custom && last->texture == quad->getTextureName() &&
                              last->program == program && last->blend == quad->getBlendFunc() &&
                              last->opaque == opaque && last->nearest == nearest &&
                              last->vertexCount / 4 < kMaxQuadsPerBatch;
            if (!same) {
                Draw draw;
                draw.texture = quad->getTextureName();
                draw.program = program;
                draw.nearest = nearest;
                draw.blend = quad->getBlendFunc();
                draw.opaque = opaque;
                draw.firstVertex = segmentVertices_.size();
                draws_.push_back(draw);
                last = &draws_.back();
            }
            const size_t n = std::min(remaining, kMaxQuadsPerBatch - last->vertexCount / 4);
            const auto* corners = reinterpret_cast<const QuadVertex*>(quads);
            segmentVertices_.insert(segmentVertices_.end(), corners, corners + n * 4);
            last->vertexCount += n * 4;
            quads += n;
            remaining -= n;
        }
    }
    segmentBuffer_ = segmentVertices_.empty()
                         ? 0
                         : streamVertices(segmentVertices_.data(), segmentVertices_.size() * sizeof(QuadVertex));
}

void Renderer::execute(const Draw& draw) {
    const bool withoutBlending = draw.opaque && !referenceDrawing_;
    if (draw.custom) {
        // Custom code may use client-side arrays; it starts with no buffer bound.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        DrawPrimitives::setModelView(draw.command->getModelView());
        draw.command->execute();
    } else {
        draw.program->use();
        draw.program->setUniformsForBuiltins(Mat4());
        GL::bindTexture2D(draw.texture);
        if (withoutBlending)
            GL::blendFunc(GL_ONE, GL_ZERO);
        else
            GL::blendFunc(draw.blend.src, draw.blend.dst);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glBindBuffer(GL_ARRAY_BUFFER, segmentBuffer_);
        pointQuadAttributes(draw.firstVertex * sizeof(QuadVertex));
        const size_t indexCount = draw.vertexCount / 4 * 6;
        if (draw.nearest) {
            ++nearestDrawsThisFrame_;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, nullptr);
        if (draw.nearest) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        drawnBatchesThisFrame_ += 1;
        drawnVerticesThisFrame_ += indexCount;
    }
    if (withoutBlending) ++opaqueDrawsThisFrame_;
}

void Renderer::renderRange(size_t begin, size_t end) {
    size_t i = begin;
    while (i < end) {
        // A run of commands up to the next one that changes GL state.
        size_t stop = i;
        while (stop < end && !(queue_[stop]->getType() == RenderCommand::Type::CUSTOM &&
                               static_cast<CustomCommand*>(queue_[stop])->changesState()))
            ++stop;
        if (stop > i) {
            buildSegment(i, stop);
            for (const Draw& draw : draws_) execute(draw);
        }
        if (stop < end) {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            auto* custom = static_cast<CustomCommand*>(queue_[stop]);
            DrawPrimitives::setModelView(custom->getModelView());
            custom->execute();
            ++stop;
        }
        i = stop;
    }
}

void Renderer::render() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[0] + viewport[2], height = viewport[1] + viewport[3];
    prepareFrame(width, height, 0, true);
    renderPass(DamageTracker::Box{0, 0, width, height});
    endFrame(true);
    damage_.invalidate();
}

const std::vector<DamageTracker::Box>& Renderer::prepareFrame(int framebufferWidth, int framebufferHeight,
                                                              int bufferAge, bool whole) {
    DrawPrimitives::setRenderer(this);
    drawnBatchesThisFrame_ = 0;
    drawnVerticesThisFrame_ = 0;
    opaqueDrawsThisFrame_ = 0;
    nearestDrawsThisFrame_ = 0;
    streamNext_ = 0;
    ++frameSerial_;
    framebufferWidth_ = framebufferWidth;
    framebufferHeight_ = framebufferHeight;
    ensureIndexBuffer();
    // Names made once: a lookup by a literal would build a string, and allocate, every frame.
    static const std::string texColorName = GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const std::string texName = GLProgramCache::SHADER_NAME_POSITION_TEXTURE;
    GLProgramCache* programs = GLProgramCache::getInstance();
    texColorProgram_ = programs->getGLProgram(texColorName);
    texProgram_ = programs->getGLProgram(texName);
    // Where world positions land in the framebuffer, for quads that can skip filtering.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const Mat4& projection = GLProgram::getProjection();
    pixelMappingValid_ = projection.m[1] == 0.f && projection.m[4] == 0.f && projection.m[3] == 0.f &&
                         projection.m[7] == 0.f && projection.m[15] == 1.f && viewport[2] > 0 && viewport[3] > 0;
    pixelScaleX_ = 0.5 * projection.m[0] * viewport[2];
    pixelOffsetX_ = 0.5 * (projection.m[12] + 1.0) * viewport[2] + viewport[0];
    pixelScaleY_ = 0.5 * projection.m[5] * viewport[3];
    pixelOffsetY_ = 0.5 * (projection.m[13] + 1.0) * viewport[3] + viewport[1];
    // Most frames queue everything at one global z: skip the sort, and with it the merge
    // buffer that std::stable_sort allocates on every call.
    const auto byZ = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalZOrder() < b->getGlobalZOrder();
    };
    if (!std::is_sorted(queue_.begin(), queue_.end(), byZ)) std::stable_sort(queue_.begin(), queue_.end(), byZ);
    preparedCount_ = queue_.size();
    damage_.beginFrame(framebufferWidth, framebufferHeight);
    trackDamage();
    return damage_.finish(bufferAge, whole || drawsFullFrames() || !pixelMappingValid_);
}

DamageTracker::Box Renderer::pixelBox(float minX, float minY, float maxX, float maxY) const {
    const double x0 = minX * pixelScaleX_ + pixelOffsetX_, x1 = maxX * pixelScaleX_ + pixelOffsetX_;
    const double y0 = minY * pixelScaleY_ + pixelOffsetY_, y1 = maxY * pixelScaleY_ + pixelOffsetY_;
    // A drawing with a coordinate that is not a number (a broken sheet or font can carry one)
    // may cover anything: the whole frame is damaged.
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return DamageTracker::Box{0, 0, framebufferWidth_, framebufferHeight_};
    // Clamped while still a double: a picture far off the screen must not overflow an int.
    auto pixel = [](double v, int limit) { return static_cast<int>(std::clamp(v, -1.0, double(limit) + 1.0)); };
    // A pixel of margin: a triangle edge through a pixel centre, rounding in the rasteriser.
    DamageTracker::Box box;
    box.x0 = pixel(std::floor(std::min(x0, x1)), framebufferWidth_) - 1;
    box.x1 = pixel(std::ceil(std::max(x0, x1)), framebufferWidth_) + 1;
    box.y0 = pixel(std::floor(std::min(y0, y1)), framebufferHeight_) - 1;
    box.y1 = pixel(std::ceil(std::max(y0, y1)), framebufferHeight_) + 1;
    box.x0 = std::clamp(box.x0, 0, framebufferWidth_);
    box.x1 = std::clamp(box.x1, 0, framebufferWidth_);
    box.y0 = std::clamp(box.y0, 0, framebufferHeight_);
    box.y1 = std::clamp(box.y1, 0, framebufferHeight_);
    return box;
}

void Renderer::trackDamage() {
    commandBoxes_.resize(queue_.size());
    commandParts_.assign(queue_.size(), PartRange{});
    partBoxes_.clear();
    lastCommandPrints_.swap(commandPrints_);
    commandPrints_.assign(queue_.size(), 0);
    const DamageTracker::Box everything{0, 0, framebufferWidth_, framebufferHeight_};
    for (size_t i = 0; i < queue_.size(); ++i) {
        RenderCommand* command = queue_[i];
        Fingerprint print;
        DamageTracker::Box& box = commandBoxes_[i];
        box = everything;
        if (command->getType() == RenderCommand::Type::CUSTOM) {
            const auto* custom = static_cast<const CustomCommand*>(command);
            if (!custom->hasDamage()) {
                // Nothing says what it draws: it is taken to change everything, every frame.
                commandPrints_[i] = print.add(frameSerial_).add(i).value();
                damage_.addUnbounded(commandPrints_[i]);
                continue;
            }
            const Mat4& mv = custom->getModelView();
            Fingerprint shared;
            shared.add(mv.m).add(custom->isOpaque()).add(custom->changesState());
            const uint64_t sharedPrint = shared.value();
            box = DamageTracker::Box{};
            const size_t firstPart = partBoxes_.size();
            Fingerprint reported;
            for (const CustomCommand::DamagePart& part : custom->getDamageParts()) {
                const Rect& r = part.bounds;
                // Nothing of area draws no pixel (a node with nothing to show yet).
                if (!(r.size.width > 0 && r.size.height > 0)) continue;
                float minX = 0, minY = 0, maxX = 0, maxY = 0;
                const Vec2 corners[4] = {Vec2(r.getMinX(), r.getMinY()), Vec2(r.getMaxX(), r.getMinY()),
                                         Vec2(r.getMinX(), r.getMaxY()), Vec2(r.getMaxX(), r.getMaxY())};
                for (int c = 0; c < 4; ++c) {
                    const Vec2 p = mv.transformPoint(corners[c]);
                    minX = c == 0 ? p.x : std::min(minX, p.x);
                    maxX = c == 0 ? p.x : std::max(maxX, p.x);
                    minY = c == 0 ? p.y : std::min(minY, p.y);
                    maxY = c == 0 ? p.y : std::max(maxY, p.y);
                }
                const DamageTracker::Box partBox = pixelBox(minX, minY, maxX, maxY);
                const uint64_t partPrint = Fingerprint().add(part.key).add(sharedPrint).value();
                damage_.add(partBox, partPrint);
                reported.add(partBox).add(partPrint);
                partBoxes_.push_back(partBox);
                box = box.empty() ? partBox
                                  : DamageTracker::Box{std::min(box.x0, partBox.x0), std::min(box.y0, partBox.y0),
                                                       std::max(box.x1, partBox.x1), std::max(box.y1, partBox.y1)};
            }
            // Parts far apart (the frame around a field) leave most of their union empty: a
            // rectangle that meets none of them skips the command.
            if (partBoxes_.size() - firstPart > 1) commandParts_[i] = PartRange{firstPart, partBoxes_.size()};
            commandPrints_[i] = reported.add(custom->changesState()).value();
            continue;
        }
        const auto* quad = static_cast<const QuadCommand*>(command);
        const Quad* quads = quad->getQuads();
        const size_t count = quad->getQuadCount();
        if (!quad->getProgram() || !quads || count == 0) {
            box = DamageTracker::Box{};
            commandPrints_[i] = 1;
            continue;
        }
        const auto* corners = reinterpret_cast<const QuadVertex*>(quads);
        const BlendFunc& blend = quad->getBlendFunc();
        print.add(quad->getTextureName())
            .add(Texture2D::revisionOfName(quad->getTextureName()))
            .addIdentity(quad->getProgram())
            .add(blend.src)
            .add(blend.dst)
            .add(quad->isOpaque())
            // Decided for the command as a whole: one quad changing may change how all are drawn.
            .add(samplesTexelsOneToOne(quads, count, quad->getTextureName()))
            .add(allWhite(quads, count));
        // A few quads (a label's glyphs) are told apart one by one, so that one changing redraws
        // only around it; many (a particle system) as one.
        const bool oneByOne = count <= kQuadsTrackedOneByOne;
        const uint64_t sharedPrint = print.value();
        Fingerprint reported;
        float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (size_t q = 0; q < count; ++q) {
            const QuadVertex* c = corners + q * 4;
            float qMinX = c[0].x, qMaxX = c[0].x, qMinY = c[0].y, qMaxY = c[0].y;
            for (int k = 1; k < 4; ++k) {
                qMinX = std::min(qMinX, c[k].x);
                qMaxX = std::max(qMaxX, c[k].x);
                qMinY = std::min(qMinY, c[k].y);
                qMaxY = std::max(qMaxY, c[k].y);
            }
            minX = std::min(minX, qMinX);
            maxX = std::max(maxX, qMaxX);
            minY = std::min(minY, qMinY);
            maxY = std::max(maxY, qMaxY);
            if (oneByOne) {
                const DamageTracker::Box quadBox = pixelBox(qMinX, qMinY, qMaxX, qMaxY);
                const uint64_t quadPrint = Fingerprint().add(sharedPrint).addBytes(c, 4 * sizeof(QuadVertex)).value();
                damage_.add(quadBox, quadPrint);
                reported.add(quadBox).add(quadPrint);
            }
        }
        box = pixelBox(minX, minY, maxX, maxY);
        if (!oneByOne) {
            const uint64_t allPrint = print.addBytes(corners, count * 4 * sizeof(QuadVertex)).value();
            damage_.add(box, allPrint);
            reported.add(box).add(allPrint);
        }
        commandPrints_[i] = reported.value();
    }
}

bool Renderer::inClip(size_t command) const {
    if (command >= commandBoxes_.size()) return true;
    auto meets = [this](const DamageTracker::Box& box) {
        return box.x0 < clip_.x1 && clip_.x0 < box.x1 && box.y0 < clip_.y1 && clip_.y0 < box.y1;
    };
    if (!meets(commandBoxes_[command])) return false;
    const PartRange& parts = commandParts_[command];
    if (parts.begin == parts.end) return true;
    for (size_t p = parts.begin; p < parts.end; ++p)
        if (meets(partBoxes_[p])) return true;
    return false;
}

void Renderer::renderPass(const DamageTracker::Box& clip) {
    clip_ = clip;
    size_t first = 0;
    if (fromUnderlay_) {
        drawUnderlay(clip);
        first = underlayCommands_;
    }
    // Commands may queue further commands while they run: those are drawn after the rest, in
    // this pass only, and the next frame is drawn whole (they were never compared).
    for (size_t done = first; done < queue_.size();) {
        const size_t end = queue_.size();
        renderRange(done, end);
        done = end;
    }
    if (queue_.size() > preparedCount_) {
        queue_.resize(preparedCount_);
        damage_.invalidate();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool Renderer::prepareUnderlay() {
    fromUnderlay_ = false;
    // The head of the queue that is what it was last frame; it ends before a command that
    // changes GL state (a scissor the later draws rely on).
    size_t steady = 0;
    while (steady < commandPrints_.size() && steady < lastCommandPrints_.size() &&
           commandPrints_[steady] == lastCommandPrints_[steady] &&
           !(queue_[steady]->getType() == RenderCommand::Type::CUSTOM &&
             static_cast<CustomCommand*>(queue_[steady])->changesState()))
        ++steady;
    steadyCommands_ = steadyFrames_ > 0 ? std::min(steadyCommands_, steady) : steady;
    steadyFrames_ = steady > 0 ? steadyFrames_ + 1 : 0;
    if (steady < underlayCommands_) underlayCommands_ = 0;
    if (damage_.isWhole() || drawsFullFrames() || !pixelMappingValid_ || framebufferWidth_ != underlayWidth_ ||
        framebufferHeight_ != underlayHeight_)
        underlayCommands_ = 0;
    if (damage_.isWhole() || drawsFullFrames() || !pixelMappingValid_) return false;
    const Mat4& projection = GLProgram::getProjection();
    if (projection.m[0] == 0.f || projection.m[5] == 0.f) return false;
    if (underlayCommands_ == 0 && steadyFrames_ >= kUnderlaySettleFrames && steadyCommands_ > 0) {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        if (framebufferWidth_ != underlayWidth_ || framebufferHeight_ != underlayHeight_ || !underlayTexture_) {
            if (!underlayTexture_) glGenTextures(1, &underlayTexture_);
            if (!underlayFramebuffer_) glGenFramebuffers(1, &underlayFramebuffer_);
            GL::bindTexture2D(underlayTexture_);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, framebufferWidth_, framebufferHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindFramebuffer(GL_FRAMEBUFFER, underlayFramebuffer_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, underlayTexture_, 0);
            underlayWidth_ = framebufferWidth_;
            underlayHeight_ = framebufferHeight_;
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, underlayFramebuffer_);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            GLint viewport[4] = {0, 0, 0, 0};
            glGetIntegerv(GL_VIEWPORT, viewport);
            const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, framebufferWidth_, framebufferHeight_);
            glClear(GL_COLOR_BUFFER_BIT);
            glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
            clip_ = DamageTracker::Box{0, 0, framebufferWidth_, framebufferHeight_};
            const size_t queued = queue_.size();
            renderRange(0, steadyCommands_);
            if (scissored) glEnable(GL_SCISSOR_TEST);
            // A draw that queued more while it ran is not one to keep the picture of.
            underlayCommands_ = queue_.size() == queued ? steadyCommands_ : 0;
            if (queue_.size() > queued) queue_.resize(queued);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    }
    fromUnderlay_ = underlayCommands_ > 0;
    return fromUnderlay_;
}

void Renderer::drawUnderlay(const DamageTracker::Box& clip) {
    // The texture's texels over the framebuffer's pixels one for one, sampled nearest: a copy.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, framebufferWidth_, framebufferHeight_);
    const Mat4& projection = GLProgram::getProjection();
    const float w = static_cast<float>(framebufferWidth_), h = static_cast<float>(framebufferHeight_);
    auto corner = [&](int px, int py) {
        const float ndcX = 2.f * static_cast<float>(px) / w - 1.f, ndcY = 2.f * static_cast<float>(py) / h - 1.f;
        return QuadVertex{(ndcX - projection.m[12]) / projection.m[0],
                          (ndcY - projection.m[13]) / projection.m[5],
                          255,
                          255,
                          255,
                          255,
                          static_cast<float>(px) / w,
                          static_cast<float>(py) / h};
    };
    const QuadVertex corners[4] = {corner(clip.x0, clip.y0), corner(clip.x1, clip.y0), corner(clip.x0, clip.y1),
                                   corner(clip.x1, clip.y1)};
    GLProgram* program = texProgram_ ? texProgram_ : texColorProgram_;
    if (program) {
        program->use();
        program->setUniformsForBuiltins(Mat4());
        GL::bindTexture2D(underlayTexture_);
        GL::blendFunc(GL_ONE, GL_ZERO);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        streamVertices(corners, sizeof corners);
        pointQuadAttributes(0);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        drawnBatchesThisFrame_ += 1;
        ++opaqueDrawsThisFrame_;
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void Renderer::endFrame(bool shown) {
    if (shown) lastFromUnderlay_ = fromUnderlay_;
    fromUnderlay_ = false;
    queue_.clear();
    if (shown) damage_.frameShown();
    drawnBatches_ = drawnBatchesThisFrame_;
    drawnVertices_ = drawnVerticesThisFrame_;
    opaqueDraws_ = opaqueDrawsThisFrame_;
    nearestDraws_ = nearestDrawsThisFrame_;
}

}  // namespace tern
