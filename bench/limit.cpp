// What a frame can cost at least on this machine's GL: a clear, one opaque full-screen textured
// quad and a swap, in a window of the game's shape, written with SDL and GL ES 2.0 alone (of the
// engine only the context it asks for), so that the game's frames can be read against it in the
// same sitting. glFinish closes every frame, as in bench_frames; the percentiles are by the same
// rule as there.
//
//   taskset -c 3 build/bench/bench_limit [--frames N] [--size W H] [--window] [--seconds S]
//
// Headless (SDL's offscreen video) unless --window is given; --seconds keeps drawing for that
// long (for CPU time measured from outside, in a real window).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL2/SDL.h>

#include "FrameTimes.h"
#include "base/GLContextAttributes.h"

namespace {

using bench_support::loadAverage;
using bench_support::percentile;
using Clock = std::chrono::steady_clock;

const char* const kVertexShader =
    "attribute vec2 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "varying vec2 v_texCoord;\n"
    "void main() { v_texCoord = a_texCoord; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
const char* const kFragmentShader =
    "precision mediump float;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }\n";

GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600, width = 640, height = 1136;
    bool window = false;
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 2 < argc) {
            width = std::max(1, std::atoi(argv[++i]));
            height = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--window") == 0) {
            window = true;
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--frames N] [--size W H] [--window] [--seconds S]\n", argv[0]);
            return 2;
        }
    }
    if (!window) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 1;
    }
    // The game's framebuffer: 8-bit RGBA, double-buffered, no depth or stencil.
    tern::setGLContextAttributes();
    SDL_Window* sdlWindow = SDL_CreateWindow("limit", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                             SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = sdlWindow ? SDL_GL_CreateContext(sdlWindow) : nullptr;
    if (!context) {
        std::fprintf(stderr, "no GL ES 2.0 context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(window && seconds > 0 ? 1 : 0);
    SDL_GL_GetDrawableSize(sdlWindow, &width, &height);

    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glLinkProgram(program);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

    // An opaque picture of the window's size with some detail, one texel a pixel, stored as the
    // game stores its pictures where the GL takes them (32-bit BGRA).
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool bgra = extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888");
    std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* t = &texels[(static_cast<size_t>(y) * width + x) * 4];
            t[0] = static_cast<unsigned char>(x * 255 / width);
            t[1] = static_cast<unsigned char>(y * 255 / height);
            t[2] = static_cast<unsigned char>(((x / 16 + y / 16) % 2) * 200);
            t[3] = 255;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // One texel a pixel, sampled nearest, as the game samples such pictures: linear filtering
    // would cost 70 % more here (6.0 against 3.5 ms on llvmpipe, one core) for the same pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLenum format = bgra ? GL_BGRA_EXT : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                 texels.data());

    const float quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glDisable(GL_BLEND);
    glViewport(0, 0, width, height);
    glClearColor(0.2f, 0.3f, 0.4f, 1.f);

    const double loadBefore = loadAverage();
    std::vector<double> times;
    const Clock::time_point started = Clock::now();
    for (int i = 0; seconds > 0 || i < frames; ++i) {
        const Clock::time_point start = Clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {}
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        SDL_GL_SwapWindow(sdlWindow);
        glFinish();
        const Clock::time_point end = Clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (seconds > 0) {
            if (std::chrono::duration<double>(end - started).count() >= seconds) break;
            // Paced like the game without vertical sync: one frame every 1/60 s.
            const double spent = std::chrono::duration<double>(Clock::now() - start).count();
            if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
        }
    }
    std::printf("limit %dx%d %s, %zu frames, load %.1f at the start, %.1f at the end\n", width, height,
                window ? "window" : "offscreen", times.size(), loadBefore, loadAverage());
    std::printf("frame ms p50 %.2f p90 %.2f p99 %.2f max %.2f\n", percentile(times, 50), percentile(times, 90),
                percentile(times, 99), percentile(times, 100));
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(sdlWindow);
    SDL_Quit();
    return 0;
}
