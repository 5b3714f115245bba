/*
 * Builds the built-in shader programs from the sources below and hands them out by name.
 * loadDefaultPrograms() needs a current GL context and has to run before a lookup can find
 * anything. The map holds a reference to each program until purge() releases it, and
 * getGLProgram() lends out the pointer without adding one.
 */
#include "renderer/GLProgramCache.h"

#include "renderer/GLProgram.h"

namespace tern {

namespace {

// The a_ and u_ names in these sources must match the strings GLProgram binds and looks up; a
// renamed attribute would lose its fixed slot.
const char* kPositionTextureVert = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

const char* kPositionTextureFrag = R"(
precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

const char* kPositionTextureColorVert = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// The vertex colour scales the texel channel by channel: white leaves it as it is, and an alpha of
// 0.5 turns a texel alpha of 0.8 into 0.4.
const char* kPositionTextureColorFrag = R"(
precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

const char* kPositionUColorVert = R"(
attribute vec2 a_position;
uniform mat4 u_MVPMatrix;
void main() {
    gl_Position = u_MVPMatrix * vec4(a_position, 0.0, 1.0);
}
)";

// The colour is one uniform for the whole draw, so setUniformColor() has to be called before
// drawing.
const char* kPositionUColorFrag = R"(
precision mediump float;
uniform vec4 u_color;
void main() {
    gl_FragColor = u_color;
}
)";

const char* kPositionColorVert = R"(
attribute vec2 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
}
)";

const char* kPositionColorFrag = R"(
precision mediump float;
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

}  // namespace

// The cache lives until the process ends; the programs go with it (the context outlives it).
GLProgramCache::~GLProgramCache() { purge(); }

GLProgramCache* GLProgramCache::getInstance() {
    static GLProgramCache instance;
    return &instance;
}

void GLProgramCache::loadDefaultPrograms() {
    struct Source {
        const char* name;
        const char* vert;
        const char* frag;
    };
    const Source sources[] = {
        {SHADER_NAME_POSITION_TEXTURE, kPositionTextureVert, kPositionTextureFrag},
        {SHADER_NAME_POSITION_TEXTURE_COLOR, kPositionTextureColorVert, kPositionTextureColorFrag},
        {SHADER_NAME_POSITION_U_COLOR, kPositionUColorVert, kPositionUColorFrag},
        {SHADER_NAME_POSITION_COLOR, kPositionColorVert, kPositionColorFrag},
    };
    for (const Source& s : sources) {
        // Programs already present are kept, so a repeated call builds only those that are
        // missing, such as after a purge or a failed compile.
        if (programs_.count(s.name)) continue;
        auto* program = new GLProgram();
        if (program->initWithSources(s.vert, s.frag))
            programs_[s.name] = program;
        else
            delete program;
    }
}

GLProgram* GLProgramCache::getGLProgram(const std::string& name) {
    auto it = programs_.find(name);
    return it == programs_.end() ? nullptr : it->second;
}

void GLProgramCache::purge() {
    for (auto& entry : programs_) entry.second->release();
    // Clearing the map keeps a second purge, such as the destructor's, from releasing the same
    // programs again.
    programs_.clear();
}

}  // namespace tern
