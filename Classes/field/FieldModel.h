// What the playfield and the title's tutorial share about a field being cut: the band a straight
// step cuts, taking a band out and sorting the pieces into kept and removed, the fill of what is
// kept, and the removed pieces sliding away as they fade. Each caller keeps its own state (the
// sets, the fill list, the fade colour) and passes it in.
#pragma once
#include <functional>
#include <vector>

#include "PRKit/Vector2d.h"
#include "tern.h"

class GPCPolygonSet;

class FieldModel {
public:
    /// What a removed piece's fade loses in alpha each drawn frame: 20 frames from opaque.
    static constexpr double kFadeStep = 0.05;

    /// The four corners of the band `width` wide from b to a, in a new autoreleased list. A step
    /// of no length has no direction: its band has no area rather than corners that are NaN.
    static tern::PointArray* bandCorners(tern::Vec2 a, tern::Vec2 b, float width);

    /// Takes the band out of the field. Each piece left that holds the position of one of the
    /// holders (nodes) stays in the field; every other piece joins `removed` with its removal
    /// vector, away from the centre of the former contour its own centre lies in, or `fallback`
    /// when it lies in none, and restarts the fade (`fadeColor` back to opaque black). Returns
    /// whether a piece was removed.
    static bool cutBand(GPCPolygonSet* field, const GPCPolygonSet* band, tern::Array* holders, GPCPolygonSet* removed,
                        tern::Color4F* fadeColor, tern::Vec2 fallback);

    /// Replaces the fill nodes under `parent` with one textured node per contour of the field
    /// (none for a missing field). Every node sits at the origin, so the pattern runs on across
    /// the gaps between the pieces. Returns whether the nodes hide the whole field: each contour
    /// filled whole and opaque, and no contour a hole in another (which the nodes would fill).
    /// Only then may what lies under the field go undrawn.
    static bool rebuildFill(tern::Node* parent, tern::Array* fillNodes, const GPCPolygonSet* field,
                            tern::Texture2D* texture, int z);

    /// One drawn frame of the removed pieces: while the fade lasts its alpha drops a step and
    /// `draw` is queued at `globalZ`; once it is spent the set is emptied.
    static void queueFadingPieces(tern::Renderer* renderer, const tern::Mat4& transform, float globalZ,
                                  GPCPolygonSet* removed, tern::Color4F* fadeColor, tern::CustomCommand* command,
                                  std::function<void()> draw);

    /// The bounds and content of the pieces as drawFadingPieces draws them at this alpha, given
    /// to the command that draws them.
    static void setFadingDamage(const GPCPolygonSet* removed, float alpha, tern::CustomCommand* command);
    /// Draws the removed pieces at the alpha, each slid along (1 - alpha) of its removal vector.
    static void drawFadingPieces(const GPCPolygonSet* removed, float alpha);

    /// The points as the textured fill takes them.
    static std::vector<Vector2d> toVertices(const tern::PointArray* points);
};
