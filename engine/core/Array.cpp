/*
 * Stores raw pointers and balances the counts by hand: an entry is retained when it goes in and
 * released when it leaves or the array is destroyed. Null is not stored. Removal by object or from
 * the end goes through removeObjectAtIndex, and objects are compared by address, so the same
 * object may be entered twice and then holds two references.
 */
#include "core/Array.h"

#include <algorithm>

namespace tern {

Array* Array::create() { return createAutoreleased<Array>(); }

Array* Array::createWithCapacity(size_t capacity) {
    return createAutoreleased<Array>(&Array::initWithCapacity, capacity);
}

Array::~Array() { removeAllObjects(); }

bool Array::containsObject(Ref* object) const { return indexOfObject(object) >= 0; }

long Array::indexOfObject(Ref* object) const {
    auto it = std::find(objects_.begin(), objects_.end(), object);
    return it == objects_.end() ? -1 : static_cast<long>(it - objects_.begin());
}

void Array::addObject(Ref* object) {
    if (!object) return;
    object->retain();
    objects_.push_back(object);
}

// An index past the end appends: with 3 entries, index 10 becomes 3.
void Array::insertObject(Ref* object, size_t index) {
    if (!object) return;
    if (index > objects_.size()) index = objects_.size();
    object->retain();
    objects_.insert(objects_.begin() + static_cast<long>(index), object);
}

void Array::addObjectsFromArray(const Array* other) {
    if (!other) return;
    // Copy first: adding an array to itself must not iterate a vector that grows.
    std::vector<Ref*> items(other->objects_);
    for (Ref* object : items) addObject(object);
}

void Array::removeObject(Ref* object) {
    long index = indexOfObject(object);
    if (index >= 0) removeObjectAtIndex(static_cast<size_t>(index));
}

void Array::removeObjectAtIndex(size_t index) {
    if (index >= objects_.size()) return;
    Ref* object = objects_[index];
    objects_.erase(objects_.begin() + static_cast<long>(index));
    // Released after the erase: the object's destructor may look at this array.
    object->release();
}

void Array::removeLastObject() {
    if (!objects_.empty()) removeObjectAtIndex(objects_.size() - 1);
}

// The list is emptied before the releases, so a destructor that reaches this array finds it empty.
void Array::removeAllObjects() {
    std::vector<Ref*> items;
    items.swap(objects_);
    for (Ref* object : items) object->release();
}

}  // namespace tern
