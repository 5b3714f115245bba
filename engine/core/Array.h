// A growable array of reference-counted objects; it holds one reference to each entry.
#pragma once
#include <cstddef>
#include <vector>

#include "core/Ref.h"

namespace tern {

// Entries are borrowed by callers: the accessors return plain pointers without retaining them, so
// an object to be kept past its removal needs its own retain.
class Array : public Ref {
public:
    static Array* create();
    static Array* createWithCapacity(size_t capacity);
    bool init() { return true; }
    // Reserves memory without adding entries; count() stays 0.
    bool initWithCapacity(size_t capacity) {
        objects_.reserve(capacity);
        return true;
    }
    ~Array() override;

    size_t count() const { return objects_.size(); }
    size_t capacity() const { return objects_.capacity(); }
    // An index out of range gives null, not an error.
    Ref* objectAtIndex(size_t index) const { return index < objects_.size() ? objects_[index] : nullptr; }
    Ref* lastObject() const { return objects_.empty() ? nullptr : objects_.back(); }
    // The cast is unchecked, so the caller must know the entry's real type.
    template <class T>
    T* at(size_t index) const {
        return static_cast<T*>(objectAtIndex(index));
    }
    bool containsObject(Ref* object) const;
    /// Index of the object, or -1.
    long indexOfObject(Ref* object) const;

    void addObject(Ref* object);
    void insertObject(Ref* object, size_t index);
    void addObjectsFromArray(const Array* other);
    /// Removes the first occurrence.
    void removeObject(Ref* object);
    void removeObjectAtIndex(size_t index);
    void removeLastObject();
    void removeAllObjects();

    // Adding or removing entries during a loop can invalidate these iterators; loop over a copy
    // instead.
    std::vector<Ref*>::const_iterator begin() const { return objects_.begin(); }
    std::vector<Ref*>::const_iterator end() const { return objects_.end(); }

private:
    std::vector<Ref*> objects_;
};

}  // namespace tern
