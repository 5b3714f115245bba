/*
 * Shadows GL state in file-level variables: a setter compares its argument with the shadow and, on
 * a difference, updates it and issues the GL call. GL calls made around these functions leave the
 * shadow stale, so a later setter may skip a needed change. After invalidateStateCache() the next
 * call of each setter reaches GL.
 */
#include "renderer/GLStateCache.h"

namespace tern::GL {

namespace {

// Unknown until the first call after a (re)start, so every cached value starts invalid.
GLuint g_boundTexture = static_cast<GLuint>(-1);
GLenum g_blendSrc = GL_INVALID_ENUM;
GLenum g_blendDst = GL_INVALID_ENUM;
GLuint g_program = static_cast<GLuint>(-1);
uint32_t g_attribFlags = 0;
bool g_attribsKnown = false;

}  // namespace

void bindTexture2D(GLuint textureId) {
    if (g_boundTexture == textureId) return;
    g_boundTexture = textureId;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureId);
}

void deleteTexture(GLuint textureId) {
    if (g_boundTexture == textureId) g_boundTexture = static_cast<GLuint>(-1);
    glDeleteTextures(1, &textureId);
}

void blendFunc(GLenum sfactor, GLenum dfactor) {
    if (sfactor == g_blendSrc && dfactor == g_blendDst) return;
    g_blendSrc = sfactor;
    g_blendDst = dfactor;
    // This pair writes the source unchanged, so blending goes off; GL keeps its old factors until
    // another pair replaces them.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
    }
}

void useProgram(GLuint program) {
    if (program == g_program) return;
    g_program = program;
    glUseProgram(program);
}

void enableVertexAttribs(uint32_t flags) {
    for (GLuint slot = 0; slot < 3; ++slot) {
        const uint32_t bit = 1u << slot;
        const bool want = (flags & bit) != 0;
        const bool have = (g_attribFlags & bit) != 0;
        // While nothing is known, all three slots are set; after that, going from flags 7 to 1
        // only disables slots 1 and 2.
        if (g_attribsKnown && want == have) continue;
        if (want)
            glEnableVertexAttribArray(slot);
        else
            glDisableVertexAttribArray(slot);
    }
    g_attribFlags = flags;
    g_attribsKnown = true;
}

void invalidateStateCache() {
    g_boundTexture = static_cast<GLuint>(-1);
    g_blendSrc = g_blendDst = GL_INVALID_ENUM;
    g_program = static_cast<GLuint>(-1);
    g_attribFlags = 0;
    g_attribsKnown = false;
}

}  // namespace tern::GL
