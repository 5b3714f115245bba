// Holds one physics segment so that segments can be kept in the engine's arrays. It does not
// own the shape: whoever empties the array removes each shape from the space and frees it.
#pragma once
#include <chipmunk/chipmunk.h>

#include "tern.h"

class SegmentShapeContainer : public tern::Ref {
public:
    static SegmentShapeContainer* create(cpShape* shape);
    bool init(cpShape* s) {
        shape = s;
        return true;
    }
    ~SegmentShapeContainer() override { shape = nullptr; }

    cpShape* shape = nullptr;
};
