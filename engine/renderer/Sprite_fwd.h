// Vertex layout of the renderer's quad batches (position, colour, texture coordinate).
#pragma once
#include <cstdint>

namespace tern {

struct QuadVertexData {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

}  // namespace tern
