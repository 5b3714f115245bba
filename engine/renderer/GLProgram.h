// A linked shader program with the engine's fixed attribute slots and built-in uniforms.
#pragma once
#include <string>

#include <GLES2/gl2.h>

#include "core/Ref.h"
#include "core/Types.h"

namespace tern {

class GLProgram : public Ref {
public:
    /// Attribute slots bound before linking.
    enum : GLuint { VERTEX_ATTRIB_POSITION = 0, VERTEX_ATTRIB_COLOR = 1, VERTEX_ATTRIB_TEX_COORD = 2 };

    static GLProgram* createWithSources(const char* vertexSource, const char* fragmentSource);
    bool initWithSources(const char* vertexSource, const char* fragmentSource);
    ~GLProgram() override;

    void use();
    /// Loads the projection and the model-view: uniform u_MVPMatrix = projection * modelView.
    void setUniformsForBuiltins(const Mat4& modelView);
    /// The projection every program draws with; whoever owns the view sets it when the view changes.
    static void setProjection(const Mat4& projection);
    static const Mat4& getProjection();
    void setUniformColor(const Color4F& color);  // u_color, where the program has one
    GLuint getProgram() const { return program_; }
    GLint getUniformLocation(const char* name) const;

private:
    GLuint program_ = 0;
    GLint mvpLocation_ = -1;
    GLint colorLocation_ = -1;
    GLint textureLocation_ = -1;
};

}  // namespace tern
