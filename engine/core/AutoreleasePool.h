// The end-of-frame release pool: objects handed to it lose one reference when the frame ends.
#pragma once
#include <cstddef>
#include <vector>

namespace tern {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();
    void addObject(Ref* object);
    /// Releases every object added since the last clear (called by the director after each frame).
    void clear();
    bool contains(Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    bool clearing_ = false;
};

}  // namespace tern
