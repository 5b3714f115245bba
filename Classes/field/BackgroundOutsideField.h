// The background pattern of a screen with a field on it, drawn only where the field leaves it
// uncovered. The field's fills are opaque and drawn over it, so under them the background would
// be painted only to be painted over: on a software rasteriser, a good part of a frame's fill.
// What is drawn is the screen rectangle minus the covered region, cut into triangles whose
// corners are the field's own coordinates, so that the two meet edge to edge and every pixel is
// filled once, by the field or by the background. Drawing for reference
// (Renderer::isReferenceDrawing) shows the whole rectangle, as the plain painter's order has it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "PRKit/Vector2d.h"
#include "geometry/ClipLibrary.h"
#include "tern.h"

class GPCPolygon;
class GPCPolygonSet;
class PRFilledPolygon;

class BackgroundOutsideField : public tern::Node {
public:
    /// An autoreleased node showing the pattern over the rectangle (0, 0)-(size), or null.
    static BackgroundOutsideField* create(tern::Size size, tern::Texture2D* pattern);
    ~BackgroundOutsideField() override;

    /// From now on leaves out the covered region, whose every contour lies under an opaque fill
    /// drawn after this node in the same frame, in the same coordinates. Null leaves out nothing.
    void leaveOut(const GPCPolygonSet* covered);
    void visit(tern::Renderer* renderer, const tern::Mat4& parentTransform, uint32_t parentFlags) override;

    /// Whether the fill hides everything under its polygon: opaque, drawn without blending
    /// anything through, and its triangles covering the whole polygon.
    static bool hides(const PRFilledPolygon* fill);
    /// The corners of a fill as a polygon to leave out (the caller owns it).
    static std::unique_ptr<GPCPolygon> outlineOf(const Vector2dVector& corners);

    /// The fill drawn when not drawing for reference: the whole rectangle until something is
    /// left out.
    const PRFilledPolygon* getDrawnFill() const;
    /// The fill of the whole rectangle, drawn for reference.
    const PRFilledPolygon* getWholeFill() const { return wholeFill; }

private:
    BackgroundOutsideField();
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);
    bool initWithPattern(tern::Size size, tern::Texture2D* pattern);

    // Both are children of this node, at its origin, so their pattern and their corners go
    // through the same transform as the field's fills.
    PRFilledPolygon* wholeFill = nullptr;
    PRFilledPolygon* outsideFill = nullptr;
    bool leavingOut = false;
    std::unique_ptr<GPCPolygonSet> screenArea;
    // Kept between calls, so that a cut allocates nothing here once they have grown.
    std::vector<ClipVertex> clippedCorners;
    Vector2dVector triangles;
};
