// A node that draws one simple polygon filled with a texture repeating across the plane. The
// repeat is anchored to the node's origin, so several nodes at the same origin show one seamless
// pattern: that is how a field broken into pieces keeps looking like one cloth.
#pragma once
#include <cstdint>
#include <memory>

#include <GLES2/gl2.h>

#include "PRKit/Vector2d.h"
#include "renderer/CustomCommand.h"
#include "scene/Node.h"

namespace tern {
class Texture2D;
}
class PRTesselTriangulator;

class PRFilledPolygon : public tern::Node {
public:
    /// An autoreleased node, or null when initialisation failed.
    static PRFilledPolygon* filledPolygonWithPointsAndTexture(const Vector2dVector& points, tern::Texture2D* texture);
    /// The same with the given triangulator, which the node then owns.
    static PRFilledPolygon* filledPolygonWithPointsAndTextureUsingTriangulator(const Vector2dVector& points,
                                                                               tern::Texture2D* texture,
                                                                               PRTesselTriangulator* triangulator);
    bool initWithPointsAndTexture(const Vector2dVector& points, tern::Texture2D* newTexture);
    bool initWithPointsandTextureusingTriangulator(const Vector2dVector& points, tern::Texture2D* texture,
                                                   PRTesselTriangulator* triangulator);
    ~PRFilledPolygon() override;
    void cleanup() override;
    void draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t flags) override;

    /// Re-triangulates; may be called every frame while the node is on screen.
    void setPoints(const Vector2dVector& points);
    /// Draws these triangles (three entries each) instead; they may overlap, as the pattern is
    /// opaque and anchored to the node. Allocates nothing once the node has held as many (its
    /// arrays then stay, whatever the count). The first `unchangedPrefix` entries may be
    /// promised to be those of the last call, which then are not worked out again.
    void setTriangles(const Vector2dVector& triangles, int unchangedPrefix = 0);
    /// Whether the triangles cover the whole polygon last given to setPoints: false after
    /// setTriangles, or when the triangulation gave up part of the way.
    bool fillsItsPolygon() const { return triangulatedWhole; }
    /// Room for this many triangle vertices from now on, the current ones kept, so that a node
    /// known to grow (the cut path's band) does not reallocate as it does.
    void reserveTriangles(int32_t vertices);
    void calculateTextureCoordinates();
    void setTexture(tern::Texture2D* texture);
    tern::Texture2D* getTexture() const { return texture; }
    void setBlendFunc(GLenum source, GLenum destination);
    tern::BlendFunc getBlendFunc() const { return blendFunc; }
    void updateBlendFunc();
    /// The GL calls, run by the renderer when it reaches drawCommand.
    void customDrawMethod();

    /// Three entries per triangle in each of the two arrays below.
    int getVertexCount() const { return vertexCount; }
    /// (x, y) pairs in local coordinates; null before the first triangle.
    const float* getTriangleVertices() const { return triangleVertices.get(); }
    /// (u, v) pairs, one per entry of getTriangleVertices().
    const float* getTextureCoordinates() const { return textureCoordinates.get(); }

protected:
    PRFilledPolygon();
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);

private:
    void releaseArrays();
    void calculateTextureCoordinates(int32_t from);
    void uploadVertices();

    int32_t vertexCount = 0;
    int32_t arrayCapacity = 0;
    tern::Texture2D* texture = nullptr;
    tern::BlendFunc blendFunc = tern::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    std::unique_ptr<float[]> triangleVertices;
    std::unique_ptr<float[]> textureCoordinates;
    std::unique_ptr<PRTesselTriangulator> triangulator;
    // The triangles and their texture coordinates in one buffer object (positions, then
    // coordinates), uploaded when they change rather than on every draw.
    GLuint vertexBuffer = 0;
    size_t vertexBufferCapacity = 0;
    bool vertexBufferStale = true;
    bool triangulatedWhole = false;
    tern::CustomCommand drawCommand;
    tern::Renderer* drawRenderer = nullptr;
};
