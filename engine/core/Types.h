// Plain value types shared by the whole engine: points, sizes, rectangles, colours, matrices.
#pragma once
#include <cmath>
#include <cstdint>

#include <GLES2/gl2.h>

namespace tern {

// A point or an offset, starting at (0, 0).
struct Vec2 {
    float x = 0.f, y = 0.f;
    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}
    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // There is no check for zero: dividing by it yields infinities or NaN.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact float comparison without tolerance, so values reached by different arithmetic may
    // differ, and a NaN coordinate never equals itself.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, which suffices for comparing lengths: (3, 4) gives 25 here and 5 from
    // length(). Compare it with a squared limit.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    static const Vec2 ZERO;
};

struct Size {
    float width = 0.f, height = 0.f;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    static const Size ZERO;
};

// An origin corner plus an extent. The origin is the minimum corner only while width and height
// are not negative; with a negative width getMaxX() falls below getMinX() and containsPoint()
// finds nothing.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMidY() const { return origin.y + size.height / 2; }
    /// Closed on every side, like a hit box.
    bool containsPoint(const Vec2& p) const {
        // For Rect(0, 0, 10, 10) both x = 0 and x = 10 are inside, so a point on the edge shared
        // by two adjacent rectangles belongs to both.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

// Channels run from 0 to 255, and the default is white.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t pr, uint8_t pg, uint8_t pb) : r(pr), g(pg), b(pb) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    static const Color3B WHITE, BLACK, RED, GREEN, YELLOW;
};

// Defaults to opaque white.
struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t pr, uint8_t pg, uint8_t pb, uint8_t pa) : r(pr), g(pg), b(pb), a(pa) {}
};

// Float channels where 1 matches the 255 of the byte colours; the default is again opaque white.
struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color4F() = default;
    constexpr Color4F(float pr, float pg, float pb, float pa) : r(pr), g(pg), b(pb), a(pa) {}
};

// The pair of GL blending factors: the drawn pixel is source * src + destination * dst. The
// defaults equal ALPHA_PREMULTIPLIED.
struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    /// Whether a fragment of full alpha replaces the destination exactly under this function,
    /// so that drawing it without blending gives the same pixel.
    bool replacesWhenOpaque() const {
        // At alpha 1, GL_SRC_ALPHA acts as 1 and GL_ONE_MINUS_SRC_ALPHA as 0, leaving source * 1 +
        // destination * 0. ADDITIVE returns false because its GL_ONE keeps the destination in the
        // sum.
        return dst == GL_ZERO ? src == GL_ONE : dst == GL_ONE_MINUS_SRC_ALPHA && (src == GL_ONE || src == GL_SRC_ALPHA);
    }
    static const BlendFunc ALPHA_PREMULTIPLIED;      // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    static const BlendFunc ADDITIVE;                 // GL_SRC_ALPHA, GL_ONE
};

/// Column-major 4x4 matrix, the layout GL uniforms take.
struct Mat4 {
    // Elements 0 to 3 are the first column; the translation sits in 12, 13 and 14.
    float m[16];
    Mat4();  // identity
    static Mat4 identity() { return Mat4(); }
    static Mat4 ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    static Mat4 translation(float x, float y, float z = 0.f);
    Mat4 operator*(const Mat4& o) const;
    Vec2 transformPoint(const Vec2& p) const;
    // Returns identity when the matrix cannot be inverted, so a caller cannot tell that case from
    // a true identity result.
    Mat4 inverse() const;
};

}  // namespace tern
