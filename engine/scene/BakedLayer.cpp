#include "scene/BakedLayer.h"

#include <cmath>
#include <string>

#include <GLES2/gl2.h>

#include "base/Director.h"
#include "base/GLView.h"
#include "core/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace tern {

BakedLayer::BakedLayer() : own_(std::make_unique<Renderer>()) {}

BakedLayer* BakedLayer::create() { return createAutoreleased<BakedLayer>(); }

BakedLayer::~BakedLayer() {
    for (Node* member : members_) {
        if (member->getDrawnOnlyBy() == own_.get()) member->setDrawnOnlyBy(nullptr);
        member->release();
    }
    releaseTarget();
    own_->releaseGLObjects();
}

void BakedLayer::addMember(Node* node) {
    if (!node || node == this) return;
    for (Node* member : members_)
        if (member == node) return;
    node->retain();
    members_.push_back(node);
    if (!failed_) node->setDrawnOnlyBy(own_.get());
}

void BakedLayer::releaseTarget() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = 0;
    TERN_SAFE_RELEASE_NULL(texture_);
    width_ = height_ = 0;
    drawnOnce_ = false;
}

bool BakedLayer::ensureTarget(int width, int height) {
    if (texture_ && width == width_ && height == height_) return true;
    releaseTarget();
    texture_ = new Texture2D();
    if (!texture_->initAsTarget(width, height)) {
        releaseTarget();
        return false;
    }
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->getName(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log("BakedLayer: no framebuffer for a %dx%d texture; its nodes are drawn where they sit", width, height);
        releaseTarget();
        return false;
    }
    width_ = width;
    height_ = height;
    // A new picture holds nothing yet: the first bake draws it whole.
    own_->invalidateFrame();
    return true;
}

void BakedLayer::drawMembersInPlace() {
    failed_ = true;
    for (Node* member : members_)
        if (member->getDrawnOnlyBy() == own_.get()) member->setDrawnOnlyBy(nullptr);
    releaseTarget();
}

bool BakedLayer::bake(Renderer* renderer) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const Mat4& projection = GLProgram::getProjection();
    const float* m = projection.m;
    // The picture is copied one texel a pixel: only an upright, unsheared view maps it so.
    if (m[1] != 0.f || m[4] != 0.f || m[3] != 0.f || m[7] != 0.f || m[15] != 1.f || m[0] == 0.f || m[5] == 0.f ||
        viewport[2] <= 0 || viewport[3] <= 0)
        return false;
    const int width = viewport[2], height = viewport[3];
    // Only where a design unit is a pixel: in a scaled window (518 x 921 for 640 x 1136) the
    // picture came out one off in a channel at a few dozen translucent edge pixels against the
    // same nodes drawn where they sit, for a reason not yet found.
    const double unitX = 0.5 * m[0] * width, unitY = 0.5 * m[5] * height;
    if (std::fabs(unitX - 1.0) > 1e-6 || std::fabs(unitY - 1.0) > 1e-6) return false;

    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissorBox[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    const auto restore = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (scissor)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
    };
    if (!ensureTarget(width, height)) {
        restore();
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width, height);

    Renderer* own = own_.get();
    for (Node* member : members_) {
        Node* parent = member->getParent();
        if (!parent || !parent->isVisibleInTree()) continue;
        member->visit(own, parent->getModelViewTransform(), 0);
    }
    const std::vector<DamageTracker::Box>& changed = own->prepareFrame(width, height, drawnOnce_ ? 1 : 0, !drawnOnce_);
    if (changed.empty()) {
        own->endFrame(false);
    } else {
        // What no member covers shows what the framebuffer is cleared to around the scene.
        const GLView* view = Director::getInstance()->getOpenGLView();
        const Color3B bars = view ? view->getBarColor() : Color3B::BLACK;
        glClearColor(bars.r / 255.f, bars.g / 255.f, bars.b / 255.f, 1.f);
        // A run drawn whole frame by frame redraws the picture whole when it changes: its pixels
        // then depend on no rectangle the damage tracking works out, and the two kinds of runs
        // can be compared.
        if (renderer->drawsFullFrames() || own->getDamageTracker().isWhole()) {
            glDisable(GL_SCISSOR_TEST);
            glClear(GL_COLOR_BUFFER_BIT);
            own->renderPass(DamageTracker::Box{0, 0, width, height});
        } else {
            glEnable(GL_SCISSOR_TEST);
            for (const DamageTracker::Box& rect : changed) {
                glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
                glClear(GL_COLOR_BUFFER_BIT);
                own->renderPass(rect);
            }
        }
        own->endFrame(true);
        texture_->texelsChanged();
        drawnOnce_ = true;
        ++redraws_;
    }
    restore();

    // The quad over the viewport, in world coordinates: where the projection sends -1 and 1.
    const float x0 = (-1.f - m[12]) / m[0], x1 = (1.f - m[12]) / m[0];
    const float y0 = (-1.f - m[13]) / m[5], y1 = (1.f - m[13]) / m[5];
    auto corner = [](float x, float y, float u, float v) { return QuadVertex{x, y, 255, 255, 255, 255, u, v}; };
    // The framebuffer's first row is its bottom one, as the window's is.
    quad_.bl = corner(x0, y0, 0.f, 0.f);
    quad_.br = corner(x1, y0, 1.f, 0.f);
    quad_.tl = corner(x0, y1, 0.f, 1.f);
    quad_.tr = corner(x1, y1, 1.f, 1.f);
    static const std::string programName = GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(programName);
    command_.init(getGlobalZOrder(), texture_->getName(), program, BlendFunc{GL_ONE, GL_ZERO}, &quad_, 1);
    command_.setOpaque(true);
    renderer->addCommand(&command_);
    return true;
}

void BakedLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t) {
    baking_ = false;
    if (!isVisible() || members_.empty() || !renderer || renderer == own_.get()) return;
    modelViewTransform_ = parentTransform * getNodeToParentTransform();
    // Drawing for reference draws the members where they sit.
    if (failed_ || renderer->isReferenceDrawing()) return;
    if (bake(renderer)) {
        baking_ = true;
        return;
    }
    // Members come after the layer among its siblings: from here on they draw where they sit,
    // this frame included.
    drawMembersInPlace();
}

}  // namespace tern
