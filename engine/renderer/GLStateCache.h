// Remembers the bound texture, blend function, program and enabled attribute arrays so that
// redundant GL calls are skipped.
#pragma once
#include <cstdint>

#include <GLES2/gl2.h>

namespace tern::GL {

enum : uint32_t {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX = 7,
};

void bindTexture2D(GLuint textureId);
/// Forgets a deleted texture so that a new one with the same name binds again.
void deleteTexture(GLuint textureId);
void blendFunc(GLenum sfactor, GLenum dfactor);
void useProgram(GLuint program);
void enableVertexAttribs(uint32_t flags);
/// Forgets everything (after a context change or foreign GL calls).
void invalidateStateCache();

}  // namespace tern::GL
