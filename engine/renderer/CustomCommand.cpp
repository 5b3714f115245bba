/*
 * Readies a command for another use: flags and damage are reset, while func stays as it was.
 */
#include "renderer/CustomCommand.h"

namespace tern {

void CustomCommand::init(float globalZOrder, const Mat4& modelView) {
    globalZOrder_ = globalZOrder;
    modelView_ = modelView;
    opaque_ = false;
    changesState_ = false;
    hasDamage_ = false;
    damageParts_.clear();
}

}  // namespace tern
