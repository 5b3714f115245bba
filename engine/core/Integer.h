// A boxed integer, so that integers can live in an Array.
#pragma once
#include "core/Ref.h"

namespace tern {

class Integer : public Ref {
public:
    static Integer* create(int value);
    bool init(int value) {
        value_ = value;
        return true;
    }
    int getValue() const { return value_; }

private:
    int value_ = 0;
};

}  // namespace tern
