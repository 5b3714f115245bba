/*
 * Makes the autoreleased wrapper through which arrays can hold a shape.
 */
#include "playfield/SegmentShapeContainer.h"

SegmentShapeContainer* SegmentShapeContainer::create(cpShape* shape) {
    return tern::createAutoreleased<SegmentShapeContainer>(shape);
}
