// Immediate-mode primitives, drawn at once with the model-view of the running custom command.
#pragma once
#include "core/Types.h"

namespace tern {
class Renderer;
}

namespace tern::DrawPrimitives {

/// A filled convex polygon (a triangle fan) in one colour.
void drawSolidPoly(const Vec2* points, unsigned int count, const Color4F& color);
/// The model-view used by the primitives; the renderer sets it before each custom command.
void setModelView(const Mat4& modelView);
const Mat4& getModelView();
/// The renderer the primitives stream their vertices through; it hands itself over as it draws.
void setRenderer(Renderer* renderer);
void forgetRenderer(Renderer* renderer);  // when that renderer goes

}  // namespace tern::DrawPrimitives
