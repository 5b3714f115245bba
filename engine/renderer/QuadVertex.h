// The renderer's vertex for textured quads (sprites, labels, particles) and the quad of four
// such corners. Batches are uploaded as they are laid out here.
#pragma once
#include <cstdint>

namespace tern {

/// One corner: world position, colour (premultiplied when the texture is), texture coordinate.
struct QuadVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

/// Corners in the order bl, br, tl, tr; the renderer's index pattern depends on it.
struct Quad {
    QuadVertex bl, br, tl, tr;
};
static_assert(sizeof(Quad) == 4 * sizeof(QuadVertex), "quads are uploaded as runs of corners");

}  // namespace tern
