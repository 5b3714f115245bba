#include "PRKit/PRFilledPolygon.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "PRKit/PRTesselTriangulator.h"
#include "base/Director.h"
#include "core/Fingerprint.h"
#include "core/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

PRFilledPolygon::PRFilledPolygon() = default;

PRFilledPolygon::~PRFilledPolygon() {
    TERN_SAFE_RELEASE_NULL(texture);
    if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
}

PRFilledPolygon* PRFilledPolygon::filledPolygonWithPointsAndTexture(const Vector2dVector& points,
                                                                    tern::Texture2D* texture) {
    return tern::createAutoreleased<PRFilledPolygon>(&PRFilledPolygon::initWithPointsAndTexture, points, texture);
}

PRFilledPolygon* PRFilledPolygon::filledPolygonWithPointsAndTextureUsingTriangulator(
    const Vector2dVector& points, tern::Texture2D* texture, PRTesselTriangulator* triangulator) {
    return tern::createAutoreleased<PRFilledPolygon>(&PRFilledPolygon::initWithPointsandTextureusingTriangulator,
                                                     points, texture, triangulator);
}

bool PRFilledPolygon::initWithPointsAndTexture(const Vector2dVector& points, tern::Texture2D* newTexture) {
    return initWithPointsandTextureusingTriangulator(points, newTexture, nullptr);
}

bool PRFilledPolygon::initWithPointsandTextureusingTriangulator(const Vector2dVector& points,
                                                                tern::Texture2D* newTexture,
                                                                PRTesselTriangulator* newTriangulator) {
    // A triangulator handed over is the node's from here on, even when initialisation fails.
    std::unique_ptr<PRTesselTriangulator> given(newTriangulator != triangulator.get() ? newTriangulator : nullptr);
    if (!Node::init()) return false;
    if (given)
        triangulator = std::move(given);
    else if (!triangulator)
        triangulator = std::make_unique<PRTesselTriangulator>();
    setGLProgram(tern::GLProgramCache::getInstance()->getGLProgram(tern::GLProgramCache::SHADER_NAME_POSITION_TEXTURE));
    setTexture(newTexture);
    setPoints(points);
    return true;
}

void PRFilledPolygon::releaseArrays() {
    triangleVertices.reset();
    textureCoordinates.reset();
    vertexCount = 0;
    vertexBufferStale = true;
    arrayCapacity = 0;
}

void PRFilledPolygon::setPoints(const Vector2dVector& points) {
    // Exact storage, none at all without triangles.
    releaseArrays();
    if (!triangulator) triangulator = std::make_unique<PRTesselTriangulator>();
    bool whole = false;
    setTriangles(triangulator->triangulateVertices(points, &whole));
    triangulatedWhole = whole;
}

void PRFilledPolygon::setTriangles(const Vector2dVector& triangles, int unchangedPrefix) {
    triangulatedWhole = false;
    const int32_t count = static_cast<int32_t>(triangles.size());
    // Entries the caller left as they were need no new texture coordinates either.
    int32_t from = unchangedPrefix > 0 && unchangedPrefix <= vertexCount && count <= arrayCapacity
                       ? std::min<int32_t>(unchangedPrefix, count)
                       : 0;
    // The arrays only grow: a node reshaped every frame stops allocating once it has been large.
    if (count > arrayCapacity) {
        // Doubling, so that a band growing turn by turn reallocates only now and then.
        const int32_t capacity = std::max(count, 2 * arrayCapacity);
        triangleVertices = std::make_unique<float[]>(2 * static_cast<size_t>(capacity));
        textureCoordinates = std::make_unique<float[]>(2 * static_cast<size_t>(capacity));
        arrayCapacity = capacity;
        from = 0;
    }
    vertexCount = count;
    for (int32_t i = from; i < vertexCount; ++i) {
        triangleVertices[2 * i] = triangles[i].GetX();
        triangleVertices[2 * i + 1] = triangles[i].GetY();
    }
    if (from == 0) {
        calculateTextureCoordinates();
    } else {
        vertexBufferStale = true;
        calculateTextureCoordinates(from);
    }
}

void PRFilledPolygon::reserveTriangles(int32_t vertices) {
    if (vertices <= arrayCapacity) return;
    auto positions = std::make_unique<float[]>(2 * static_cast<size_t>(vertices));
    auto coordinates = std::make_unique<float[]>(2 * static_cast<size_t>(vertices));
    if (vertexCount > 0) {
        std::copy_n(triangleVertices.get(), 2 * static_cast<size_t>(vertexCount), positions.get());
        std::copy_n(textureCoordinates.get(), 2 * static_cast<size_t>(vertexCount), coordinates.get());
    }
    triangleVertices = std::move(positions);
    textureCoordinates = std::move(coordinates);
    arrayCapacity = vertices;
}

void PRFilledPolygon::calculateTextureCoordinates() { calculateTextureCoordinates(0); }

void PRFilledPolygon::calculateTextureCoordinates(int32_t from) {
    vertexBufferStale = true;
    if (textureCoordinates == nullptr) return;
    // Without a usable texture there is no width to measure by; the node draws nothing anyway.
    const float width = texture != nullptr ? static_cast<float>(texture->getPixelsWide()) : 0.f;
    if (!(width > 0.f)) {
        for (int32_t i = 2 * from; i < 2 * vertexCount; ++i) textureCoordinates[i] = 0.f;
        return;
    }
    const float scale = tern::Director::getInstance()->getContentScaleFactor();
    // Both axes go by the width: one texture pixel per 1/scale points, tiled by GL_REPEAT from the
    // node's origin, so pieces side by side continue one pattern. v is flipped for the y-up frame.
    for (int32_t i = from; i < vertexCount; ++i) {
        const float u = ((triangleVertices[2 * i] * 1.0f) / width) * scale;
        const float v = ((triangleVertices[2 * i + 1] * 1.0f) / width) * scale;
        textureCoordinates[2 * i] = u;
        textureCoordinates[2 * i + 1] = 1.f - v;
    }
}

void PRFilledPolygon::setTexture(tern::Texture2D* newTexture) {
    if (newTexture == nullptr) tern::assertReport("NO TEXTURE SET");
    // Retain before releasing, so that setting the same texture again cannot free it.
    TERN_SAFE_RETAIN(newTexture);
    TERN_SAFE_RELEASE(texture);
    texture = newTexture;
    if (texture != nullptr) texture->setTexParameters(GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT);
    updateBlendFunc();
    calculateTextureCoordinates();
}

void PRFilledPolygon::setBlendFunc(GLenum source, GLenum destination) {
    blendFunc.src = source;
    blendFunc.dst = destination;
}

void PRFilledPolygon::updateBlendFunc() {
    if (texture != nullptr && texture->hasPremultipliedAlpha())
        setBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void PRFilledPolygon::draw(tern::Renderer* renderer, const tern::Mat4&, uint32_t) {
    drawRenderer = renderer;
    drawCommand.init(getGlobalZOrder(), getModelViewTransform());
    drawCommand.func = [this]() { customDrawMethod(); };
    drawCommand.setOpaque(texture != nullptr && texture->isOpaque() && blendFunc.replacesWhenOpaque());
    // What the triangles cover and what they show, two triangles a part, for drawing only what
    // changed: a path that grows at its end redraws around its end.
    tern::Fingerprint state;
    state.add(blendFunc.src).add(blendFunc.dst).addIdentity(getGLProgram());
    if (texture != nullptr) state.add(texture->getName()).add(texture->getRevision());
    const uint64_t shared = state.value();
    if (vertexCount > 0 && triangleVertices && textureCoordinates) {
        const float* xy = triangleVertices.get();
        const float* uv = textureCoordinates.get();
        constexpr int32_t kPart = 6;
        for (int32_t first = 0; first < vertexCount; first += kPart) {
            const int32_t n = std::min(kPart, vertexCount - first);
            float minX = xy[2 * first], maxX = minX, minY = xy[2 * first + 1], maxY = minY;
            for (int32_t i = first + 1; i < first + n; ++i) {
                minX = std::min(minX, xy[2 * i]);
                maxX = std::max(maxX, xy[2 * i]);
                minY = std::min(minY, xy[2 * i + 1]);
                maxY = std::max(maxY, xy[2 * i + 1]);
            }
            const size_t bytes = sizeof(float) * 2 * static_cast<size_t>(n);
            drawCommand.addDamagePart(tern::Rect(minX, minY, maxX - minX, maxY - minY),
                                      tern::Fingerprint()
                                          .add(shared)
                                          .addBytes(xy + 2 * first, bytes)
                                          .addBytes(uv + 2 * first, bytes)
                                          .value());
        }
    } else {
        drawCommand.setDamage(tern::Rect(), shared);
    }
    renderer->addCommand(&drawCommand);
}

void PRFilledPolygon::customDrawMethod() {
    if (vertexCount <= 1) return;
    tern::GLProgram* program = getGLProgram();
    if (program == nullptr) {
        tern::assertReport("No shader program set for this node");
        return;
    }
    // Already reported by setTexture; drawing would sample whatever texture happens to be bound.
    if (texture == nullptr) return;

    program->use();
    program->setUniformsForBuiltins(getModelViewTransform());
    tern::GL::bindTexture2D(texture->getName());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // An opaque pattern replaces what is under it: blending would only cost time.
    const bool reference = drawRenderer != nullptr && drawRenderer->isReferenceDrawing();
    if (drawCommand.isOpaque() && !reference)
        tern::GL::blendFunc(GL_ONE, GL_ZERO);
    else
        tern::GL::blendFunc(blendFunc.src, blendFunc.dst);
    tern::GL::enableVertexAttribs(tern::GL::VERTEX_ATTRIB_FLAG_POSITION | tern::GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    uploadVertices();
    const size_t coordinatesAt = 2 * sizeof(float) * static_cast<size_t>(vertexCount);
    glVertexAttribPointer(tern::GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glVertexAttribPointer(tern::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0,
                          reinterpret_cast<const void*>(coordinatesAt));
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (drawRenderer != nullptr) {
        drawRenderer->addDrawnBatches(1);
        drawRenderer->addDrawnVertices(static_cast<size_t>(vertexCount));
    }
}

void PRFilledPolygon::uploadVertices() {
    if (vertexBuffer == 0) glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    if (!vertexBufferStale) return;
    const size_t half = 2 * sizeof(float) * static_cast<size_t>(vertexCount);
    // The buffer grows but never shrinks, so a field that changes every frame (the title's
    // tutorial) reuses its storage instead of asking the driver for more each time.
    if (vertexBufferCapacity < 2 * half) {
        vertexBufferCapacity = std::max<size_t>(2 * half, 1024);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBufferCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(half), triangleVertices.get());
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(half), static_cast<GLsizeiptr>(half),
                    textureCoordinates.get());
    vertexBufferStale = false;
}

void PRFilledPolygon::cleanup() {
    TERN_SAFE_RELEASE_NULL(texture);
    triangulator.reset();
    releaseArrays();
    Node::cleanup();
}
