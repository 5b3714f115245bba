// The GL ES 2.0 context and framebuffer every window of the engine asks SDL for. Header-only and
// SDL alone, so that a program that measures the machine without the engine asks for the same.
#pragma once
#include <SDL2/SDL.h>

namespace tern {

/// Sets SDL's attributes for the next context: GL ES 2.0, double-buffered 8-bit RGBA, no depth
/// or stencil buffer.
inline void setGLContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // Everything is drawn in the painter's order, so neither buffer would be used; and with any
    // depth or stencil buffer attached, Mesa's software rasteriser turns off its fast paths
    // (whole-tile fills, dropping what an opaque draw covers), which costs a third of a frame.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

}  // namespace tern
