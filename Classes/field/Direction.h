// The four directions of the runner and of the legs of a path. Each value is the code the game
// records and compares with recorded data (1 right, 2 left, 4 up, 8 down); any other code is
// no direction.
#pragma once
#include "core/Types.h"

enum class Direction : int { None = 0, Right = 1, Left = 2, Up = 4, Down = 8 };

inline constexpr Direction kDirections[4] = {Direction::Right, Direction::Left, Direction::Up, Direction::Down};

constexpr int code(Direction d) { return static_cast<int>(d); }
/// The direction a stored or recorded code stands for (None for any other code).
constexpr Direction directionFromCode(int value) {
    switch (value) {
        case 1:
            return Direction::Right;
        case 2:
            return Direction::Left;
        case 4:
            return Direction::Up;
        case 8:
            return Direction::Down;
        default:
            return Direction::None;
    }
}
constexpr bool isHorizontal(Direction d) { return d == Direction::Right || d == Direction::Left; }
constexpr bool isVertical(Direction d) { return d == Direction::Up || d == Direction::Down; }
constexpr Direction opposite(Direction d) {
    switch (d) {
        case Direction::Right:
            return Direction::Left;
        case Direction::Left:
            return Direction::Right;
        case Direction::Up:
            return Direction::Down;
        case Direction::Down:
            return Direction::Up;
        default:
            return Direction::None;
    }
}
/// The unit vector along the direction (zero for none).
constexpr tern::Vec2 unit(Direction d) {
    switch (d) {
        case Direction::Right:
            return {1, 0};
        case Direction::Left:
            return {-1, 0};
        case Direction::Up:
            return {0, 1};
        case Direction::Down:
            return {0, -1};
        default:
            return {0, 0};
    }
}
/// p moved by d along the direction (unmoved for none), one coordinate changed, the other kept
/// exactly.
constexpr tern::Vec2 along(tern::Vec2 p, Direction dir, float d) {
    switch (dir) {
        case Direction::Right:
            p.x += d;
            break;
        case Direction::Left:
            p.x -= d;
            break;
        case Direction::Up:
            p.y += d;
            break;
        case Direction::Down:
            p.y -= d;
            break;
        default:
            break;
    }
    return p;
}
/// The runner's picture turned to face the direction, in degrees clockwise (up is unturned).
constexpr float facing(Direction d) {
    switch (d) {
        case Direction::Right:
            return 90.f;
        case Direction::Left:
            return -90.f;
        case Direction::Down:
            return 180.f;
        default:
            return 0.f;
    }
}
