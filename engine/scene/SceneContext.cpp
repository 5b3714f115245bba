/*
 * Holds the one current context as a borrowed pointer that install() simply overwrites.
 */
#include "scene/SceneContext.h"

namespace tern {

namespace {
SceneContext* current = nullptr;
}  // namespace

SceneContext* SceneContext::installed() { return current; }

void SceneContext::install(SceneContext* context) { current = context; }

}  // namespace tern
