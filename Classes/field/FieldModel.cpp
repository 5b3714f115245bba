// The shared rules of a field being cut (see FieldModel.h).
#include "field/FieldModel.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "PRKit/PRFilledPolygon.h"
#include "field/BackgroundOutsideField.h"
#include "field/CutSteps.h"
#include "geometry/ClipLibrary.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"

// The corners keep the order of legCorners, once around the band, so the list can serve as a
// contour. The `covers` flag is dropped here: a leg of no length still yields four points, two at
// each end.
tern::PointArray* FieldModel::bandCorners(tern::Vec2 a, tern::Vec2 b, float width) {
    tern::PointArray* corners = tern::PointArray::create(4);
    for (const tern::Vec2& corner : cutsteps::legCorners(a, b, width).corner) corners->addControlPoint(corner);
    return corners;
}

namespace {

// A missing holder list holds nothing, so cutBand then removes every piece. The holders must be
// nodes whose positions are in the same coordinates as the field, since the position is tested as
// it stands.
bool holdsOne(const GPCPolygon& piece, tern::Array* holders) {
    if (!holders) return false;
    for (tern::Ref* ref : *holders) {
        if (piece.containtPosition(static_cast<tern::Node*>(ref)->getPosition())) return true;
    }
    return false;
}

tern::Vec2 removalVector(const GPCPolygon& piece, const GPCPolygonSet& before, tern::Vec2 fallback) {
    const tern::Vec2 middle = piece.centralPoint();
    // The first former contour that contains the piece's middle decides, and later ones are not
    // looked at. Each polygon taken from the set is owned here and freed at the end of its pass.
    for (int k = 0; k < before.count(); ++k) {
        const std::unique_ptr<GPCPolygon> former(before.polygonAtIndex(k));
        if (former->containtPosition(middle)) return piece.calculateRemovalDirectionFromPoint(former->centralPoint());
    }
    return fallback;
}

}  // namespace

bool FieldModel::cutBand(GPCPolygonSet* field, const GPCPolygonSet* band, tern::Array* holders, GPCPolygonSet* removed,
                         tern::Color4F* fadeColor, tern::Vec2 fallback) {
    const std::unique_ptr<GPCPolygonSet> cut(field->differenceWithPolygonSet(band));
    // The former contours are copied before the field is emptied, because removalVector needs them
    // while the loop below refills the field with the pieces that stay.
    const GPCPolygonSet before(field->toArray());
    field->clearAll();
    bool removedSomething = false;
    for (int i = 0; i < cut->count(); ++i) {
        const std::unique_ptr<GPCPolygon> piece(cut->polygonAtIndex(i));
        if (holdsOne(*piece, holders)) {
            field->addPolygon(piece.get());
            continue;
        }
        removedSomething = true;
        removed->addPolygon(piece.get());
        // Restarts the fade of every piece still flying.
        *fadeColor = tern::Color4F(0, 0, 0, 1);
        // One vector goes in for each removed piece, in the same order. setFadingDamage and
        // drawFadingPieces look the vector up by the piece's index, so adding a piece without its
        // vector would shift the slide of those after it.
        removed->addRemovalVector(removalVector(*piece, before, fallback));
    }
    return removedSomething;
}

bool FieldModel::rebuildFill(tern::Node* parent, tern::Array* fillNodes, const GPCPolygonSet* field,
                             tern::Texture2D* texture, int z) {
    // The old nodes leave the parent while the list still names them; emptying the list first
    // would leave them on screen with nothing here to find them by.
    for (tern::Ref* ref : *fillNodes) parent->removeChild(static_cast<tern::Node*>(ref), true);
    fillNodes->removeAllObjects();
    if (!field) return true;
    // A single contour is the field whatever its winding (the starting frame runs clockwise);
    // among several, the clipping marks a hole in a piece as such.
    bool hidesField = true;
    for (int i = 0; i < field->count(); ++i) {
        const std::unique_ptr<GPCPolygon> contour(field->polygonAtIndex(i));
        if (field->count() > 1 && contour->isHole()) hidesField = false;
        PRFilledPolygon* fill =
            PRFilledPolygon::filledPolygonWithPointsAndTexture(toVertices(contour->toArray()), texture);
        // A contour that gets no node leaves its area unfilled, so what lies beneath must still be
        // drawn. The other contours are filled all the same.
        if (!fill) {
            hidesField = false;
            continue;
        }
        if (!BackgroundOutsideField::hides(fill)) hidesField = false;
        parent->addChild(fill, z);
        fillNodes->addObject(fill);
    }
    return hidesField;
}

void FieldModel::queueFadingPieces(tern::Renderer* renderer, const tern::Mat4& transform, float globalZ,
                                   GPCPolygonSet* removed, tern::Color4F* fadeColor, tern::CustomCommand* command,
                                   std::function<void()> draw) {
    if (!removed || removed->count() == 0) return;
    // The alpha is tested before it drops, so a fresh piece is first drawn at 0.95, already slid
    // by a twentieth of its vector. The set is emptied on the first call that finds the alpha
    // spent, and that call queues nothing.
    if (fadeColor->a > 0) {
        fadeColor->a = static_cast<float>(static_cast<double>(fadeColor->a) - kFadeStep);
        command->init(globalZ, transform);
        command->func = std::move(draw);
        // The damage is worked out from the lowered alpha, so `draw` has to use that same value or
        // the pieces would land outside the bounds given here.
        setFadingDamage(removed, fadeColor->a, command);
        renderer->addCommand(command);
    } else {
        removed->clearAll();
    }
}

void FieldModel::setFadingDamage(const GPCPolygonSet* removed, float alpha, tern::CustomCommand* command) {
    // Where drawFadingPieces puts each piece at this alpha, and everything it draws it from.
    const ClipPolygon* record = removed->getRecord();
    bool any = false;
    for (int32_t c = 0; c < record->contourCount; ++c) {
        const ClipVertexList& list = record->contour[c];
        if (list.count == 0) continue;
        // At alpha 0.75 a removal vector of (100, 0) gives an offset of (25, 0). This must stay
        // the same formula as in drawFadingPieces.
        const tern::Vec2 offset = removed->removalVectorAtIndex(c) * (1 - alpha);
        tern::Fingerprint content;
        // The alpha is part of the content, so a piece with a zero removal vector still counts as
        // changed while it fades.
        content.add(alpha).add(offset.x).add(offset.y).add(record->hole[c]).add(list.count);
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (int32_t i = 0; i < list.count; ++i) {
            const float x = static_cast<float>(list.vertex[i].x) + offset.x;
            const float y = static_cast<float>(list.vertex[i].y) + offset.y;
            content.add(list.vertex[i]);
            // The first vertex sets the bounds; starting from the zeros would stretch them to the
            // origin.
            minX = i == 0 ? x : std::min(minX, x);
            maxX = i == 0 ? x : std::max(maxX, x);
            minY = i == 0 ? y : std::min(minY, y);
            maxY = i == 0 ? y : std::max(maxY, y);
        }
        command->addDamagePart(tern::Rect(minX, minY, maxX - minX, maxY - minY), content.value());
        any = true;
    }
    if (!any) command->setDamage(tern::Rect(), 0);
}

void FieldModel::drawFadingPieces(const GPCPolygonSet* removed, float alpha) {
    for (int i = 0; i < removed->count(); ++i) {
        const std::unique_ptr<GPCPolygon> piece(removed->polygonAtIndex(i));
        piece->fillPolygonWithColor(tern::Color4F(0, 0, 0, alpha), removed->removalVectorAtIndex(i) * (1 - alpha));
    }
}

// A missing list gives no vertices.
std::vector<Vector2d> FieldModel::toVertices(const tern::PointArray* points) {
    std::vector<Vector2d> vertices;
    if (!points) return vertices;
    vertices.reserve(points->count());
    for (const tern::Vec2& p : points->getControlPoints()) vertices.emplace_back(p.x, p.y);
    return vertices;
}
