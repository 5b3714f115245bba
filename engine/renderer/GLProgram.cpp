/*
 * Builds a shader program from two sources and loads the uniforms set before a draw. Compiling,
 * linking and the built-in uniform lookups happen once, in initWithSources; the setters then write
 * to whichever program is current, so use() must come before them.
 */
#include "renderer/GLProgram.h"

#include <vector>

#include "core/Log.h"
#include "renderer/GLStateCache.h"

namespace tern {

namespace {

// The compiler's or linker's words on a shader or program, read with that kind's own calls.
template <class GetParameter, class GetLog>
std::vector<char> infoLog(GLuint object, GetParameter getParameter, GetLog getLog) {
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating null in the length and reports 0 when there is no log; the one
    // zero byte kept then still prints as an empty string.
    std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1), '\0');
    getLog(object, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text;
}

GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        log("shader does not compile: %s", infoLog(shader, glGetShaderiv, glGetShaderInfoLog).data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLProgram* GLProgram::createWithSources(const char* vertexSource, const char* fragmentSource) {
    return createAutoreleased<GLProgram>(&GLProgram::initWithSources, vertexSource, fragmentSource);
}

bool GLProgram::initWithSources(const char* vertexSource, const char* fragmentSource) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    // Both shaders are compiled before either is checked, so a single run logs the errors of both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Locations take effect only at linking, so they are bound before it.
    glBindAttribLocation(program_, VERTEX_ATTRIB_POSITION, "a_position");
    glBindAttribLocation(program_, VERTEX_ATTRIB_COLOR, "a_color");
    glBindAttribLocation(program_, VERTEX_ATTRIB_TEX_COORD, "a_texCoord");
    glLinkProgram(program_);
    // While attached, the shaders are only flagged for deletion; GL frees them along with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        log("shader program does not link: %s", infoLog(program_, glGetProgramiv, glGetProgramInfoLog).data());
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    mvpLocation_ = glGetUniformLocation(program_, "u_MVPMatrix");
    colorLocation_ = glGetUniformLocation(program_, "u_color");
    textureLocation_ = glGetUniformLocation(program_, "u_texture");
    // glUniform1i writes to the current program, so this one must be in use first; its sampler
    // then reads texture unit 0.
    GL::useProgram(program_);
    if (textureLocation_ >= 0) glUniform1i(textureLocation_, 0);
    return true;
}

GLProgram::~GLProgram() {
    if (program_) {
        // GL may give a deleted program's name to a new one, which the state cache would otherwise
        // take for already in use.
        GL::useProgram(0);
        glDeleteProgram(program_);
    }
}

void GLProgram::use() { GL::useProgram(program_); }

namespace {
Mat4 g_projection;
}

// Only stored here: a program gets the new projection at its next setUniformsForBuiltins.
void GLProgram::setProjection(const Mat4& projection) { g_projection = projection; }

const Mat4& GLProgram::getProjection() { return g_projection; }

void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    const Mat4 mvp = g_projection * modelView;
    if (mvpLocation_ >= 0) glUniformMatrix4fv(mvpLocation_, 1, GL_FALSE, mvp.m);
}

void GLProgram::setUniformColor(const Color4F& color) {
    if (colorLocation_ >= 0) glUniform4f(colorLocation_, color.r, color.g, color.b, color.a);
}

GLint GLProgram::getUniformLocation(const char* name) const { return glGetUniformLocation(program_, name); }

}  // namespace tern
