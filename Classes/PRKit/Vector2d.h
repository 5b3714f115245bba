// The point type of the textured polygon fill and its triangulator.
#pragma once
#include <vector>

class Vector2d {
public:
    Vector2d() = default;
    Vector2d(float px, float py) { Set(px, py); }
    void Set(float px, float py) {
        x = px;
        y = py;
    }
    float GetX() const { return x; }
    float GetY() const { return y; }
    bool operator==(const Vector2d& o) const { return x == o.x && y == o.y; }

    float x = 0.f;
    float y = 0.f;
};

using Vector2dVector = std::vector<Vector2d>;
