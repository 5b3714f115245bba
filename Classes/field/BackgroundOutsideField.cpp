// The background left out under the field (see BackgroundOutsideField.h).
#include "field/BackgroundOutsideField.h"

#include "PRKit/PRFilledPolygon.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"

BackgroundOutsideField::BackgroundOutsideField() = default;

BackgroundOutsideField::~BackgroundOutsideField() = default;

BackgroundOutsideField* BackgroundOutsideField::create(tern::Size size, tern::Texture2D* pattern) {
    return tern::createAutoreleased<BackgroundOutsideField>(&BackgroundOutsideField::initWithPattern, size, pattern);
}

bool BackgroundOutsideField::initWithPattern(tern::Size size, tern::Texture2D* pattern) {
    if (!Node::init() || pattern == nullptr) return false;
    const Vector2dVector corners = {Vector2d(0, 0), Vector2d(size.width, 0), Vector2d(size.width, size.height),
                                    Vector2d(0, size.height)};
    whole_ = PRFilledPolygon::filledPolygonWithPointsAndTexture(corners, pattern);
    outside_ = PRFilledPolygon::filledPolygonWithPointsAndTexture(corners, pattern);
    if (!whole_ || !outside_) return false;
    addChild(whole_);
    addChild(outside_);
    screen_ = std::make_unique<GPCPolygonSet>(outlineOf(corners).get());
    return true;
}

bool BackgroundOutsideField::hides(const PRFilledPolygon* fill) {
    return fill != nullptr && fill->fillsItsPolygon() && fill->getTexture() != nullptr &&
           fill->getTexture()->isOpaque() && fill->getBlendFunc().replacesWhenOpaque();
}

std::unique_ptr<GPCPolygon> BackgroundOutsideField::outlineOf(const Vector2dVector& corners) {
    tern::PointArray* points = tern::PointArray::create(corners.size());
    for (const Vector2d& p : corners) points->addControlPoint(tern::Vec2(p.x, p.y));
    return std::make_unique<GPCPolygon>(points);
}

void BackgroundOutsideField::leaveOut(const GPCPolygonSet* covered) {
    leavingOut_ = covered != nullptr;
    if (!leavingOut_) return;
    corners_.clear();
    ClipLibrary::clipTriangles(ClipOp::Difference, screen_->getRecord(), covered->getRecord(), corners_);
    triangles_.resize(corners_.size());
    // The clipping hands back the covered region's own corners bit for bit, so these floats are
    // the very ones of the field's fills.
    for (size_t i = 0; i < corners_.size(); ++i)
        triangles_[i].Set(static_cast<float>(corners_[i].x), static_cast<float>(corners_[i].y));
    outside_->setTriangles(triangles_);
}

void BackgroundOutsideField::visit(tern::Renderer* renderer, const tern::Mat4& parentTransform, uint32_t parentFlags) {
    const bool whole = !leavingOut_ || renderer->isReferenceDrawing();
    whole_->setVisible(whole);
    outside_->setVisible(!whole);
    Node::visit(renderer, parentTransform, parentFlags);
}

const PRFilledPolygon* BackgroundOutsideField::getDrawnFill() const { return leavingOut_ ? outside_ : whole_; }
