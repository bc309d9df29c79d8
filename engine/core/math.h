// Plain value types of positions, sizes and colours.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Engine {

// Small structs passed by value, with no state beyond their fields. Their equality compares the
// members exactly, with no tolerance, so two floats that differ by a rounding error are unequal.
// Color holds float channels and Color32 bytes; From and ToColor convert between them.
struct Vector2 {
    float x = 0, y = 0;
    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector2 a, Vector2 b) = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vector3 a, Vector3 b) = default;
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(Vector4 a, Vector4 b) = default;
};

// The default is opaque white, not zero.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color a, Color b) = default;
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
};

struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(Color32 a, Color32 b) = default;
    // Each channel clamped to 0..1, times 255, rounded to the nearest byte, a half to the even neighbour
    // (0.5 / 255 gives 0, 1.5 / 255 gives 2), as colour effects and their stored colours expect; NaN gives 0.
    static Color32 From(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
    static std::uint8_t ToByte(float v) {
        // Written as a negated comparison so that NaN, which fails every ordering test, takes this
        // exit along with zero and negative values.
        if (!(v > 0)) return 0;
        const float x = std::min(v, 1.f) * 255.f;
        const float down = std::floor(x);
        const float rest = x - down;
        // Ties go to the even neighbour: 0.5 gives 127.5, and since 127 is odd the result is 128.
        // Adding one cannot pass 255, because a full channel is exactly 255 with no remainder.
        const bool up = rest > 0.5f || (rest == 0.5f && std::fmod(down, 2.f) != 0);
        return static_cast<std::uint8_t>(up ? down + 1 : down);
    }
    // Passing the result through From gives the same bytes back.
    Color ToColor() const {
        return {static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f, static_cast<float>(b) / 255.f,
                static_cast<float>(a) / 255.f};
    }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // The minimum edges are inside and the maximum edges outside. A rect from 0 to 10 contains x =
    // 0 but not x = 10, so neighbours don't both claim a shared edge, and a rect of zero width
    // contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    friend bool operator==(Rect a, Rect b) = default;
};

}  // namespace Engine
