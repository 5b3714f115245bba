// The background left out under the field (see BackgroundOutsideField.h).
#include "field/BackgroundOutsideField.h"

#include "PRKit/PRFilledPolygon.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"

BackgroundOutsideField::BackgroundOutsideField() = default;

// Defined here, where GPCPolygonSet is a complete type: the header only declares it, and the
// unique_ptr holding screenArea could not delete it there.
BackgroundOutsideField::~BackgroundOutsideField() = default;

BackgroundOutsideField* BackgroundOutsideField::create(tern::Size size, tern::Texture2D* pattern) {
    return tern::createAutoreleased<BackgroundOutsideField>(&BackgroundOutsideField::initWithPattern, size, pattern);
}

bool BackgroundOutsideField::initWithPattern(tern::Size size, tern::Texture2D* pattern) {
    // Without a pattern there is nothing to draw, so initialisation fails here before either fill
    // is made.
    if (!Node::init() || pattern == nullptr) return false;
    const Vector2dVector corners = {Vector2d(0, 0), Vector2d(size.width, 0), Vector2d(size.width, size.height),
                                    Vector2d(0, size.height)};
    wholeFill = PRFilledPolygon::filledPolygonWithPointsAndTexture(corners, pattern);
    outsideFill = PRFilledPolygon::filledPolygonWithPointsAndTexture(corners, pattern);
    if (!wholeFill || !outsideFill) return false;
    addChild(wholeFill);
    addChild(outsideFill);
    screenArea = std::make_unique<GPCPolygonSet>(outlineOf(corners).get());
    return true;
}

// The null tests come first because the later ones dereference the fill and its texture. One
// failed condition is enough to answer false, and the background must then stay under that fill.
bool BackgroundOutsideField::hides(const PRFilledPolygon* fill) {
    return fill != nullptr && fill->fillsItsPolygon() && fill->getTexture() != nullptr &&
           fill->getTexture()->isOpaque() && fill->getBlendFunc().replacesWhenOpaque();
}

std::unique_ptr<GPCPolygon> BackgroundOutsideField::outlineOf(const Vector2dVector& corners) {
    tern::PointArray* points = tern::PointArray::create(corners.size());
    for (const Vector2d& p : corners) points->addControlPoint(tern::Vec2(p.x, p.y));
    return std::make_unique<GPCPolygon>(points);
}

// Works out the triangles once, from the region as it is during this call. The pointer is not
// kept, so a later change to the region shows only after another call. Null returns early and
// leaves the old triangles in place, unseen because visit() then picks the whole fill.
void BackgroundOutsideField::leaveOut(const GPCPolygonSet* covered) {
    leavingOut = covered != nullptr;
    if (!leavingOut) return;
    clippedCorners.clear();
    ClipLibrary::clipTriangles(ClipOp::Difference, screenArea->getRecord(), covered->getRecord(), clippedCorners);
    triangles.resize(clippedCorners.size());
    // The clipping hands back the covered region's own corners bit for bit, so these floats are
    // the very ones of the field's fills.
    for (size_t i = 0; i < clippedCorners.size(); ++i)
        triangles[i].Set(static_cast<float>(clippedCorners[i].x), static_cast<float>(clippedCorners[i].y));
    outsideFill->setTriangles(triangles);
}

void BackgroundOutsideField::visit(tern::Renderer* renderer, const tern::Mat4& parentTransform, uint32_t parentFlags) {
    // Decided afresh on each visit, and before Node::visit reaches the children, so reference and
    // ordinary drawing can alternate and exactly one fill is visible.
    const bool whole = !leavingOut || renderer->isReferenceDrawing();
    wholeFill->setVisible(whole);
    outsideFill->setVisible(!whole);
    Node::visit(renderer, parentTransform, parentFlags);
}

// Goes by leavingOut rather than the visibility flags, which a reference drawing may have switched
// last.
const PRFilledPolygon* BackgroundOutsideField::getDrawnFill() const { return leavingOut ? outsideFill : wholeFill; }
