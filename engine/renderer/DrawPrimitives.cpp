#include "renderer/DrawPrimitives.h"

#include <string>
#include <vector>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace tern::DrawPrimitives {

namespace {
Mat4 g_modelView;
Renderer* g_renderer = nullptr;
}  // namespace

void setModelView(const Mat4& modelView) { g_modelView = modelView; }
void setRenderer(Renderer* renderer) { g_renderer = renderer; }
void forgetRenderer(Renderer* renderer) {
    if (g_renderer == renderer) g_renderer = nullptr;
}
const Mat4& getModelView() { return g_modelView; }

void drawSolidPoly(const Vec2* points, unsigned int count, const Color4F& color) {
    if (!points || count < 3) return;
    // A name made once: looking up by the literal would build a string, and allocate, each call.
    static const std::string programName = GLProgramCache::SHADER_NAME_POSITION_U_COLOR;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(programName);
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(g_modelView);
    // The colour is straight alpha; blend it as such whatever the last command left behind.
    program->setUniformColor(color);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    Renderer* renderer = g_renderer;
    if (!renderer) return;
    renderer->streamVertices(points, count * sizeof(Vec2));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
    glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(count));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(count);
}

}  // namespace tern::DrawPrimitives
