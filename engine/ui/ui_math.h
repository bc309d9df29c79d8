// Small vector helpers that the UI code shares: component-wise products, lerps and safe division.
#pragma once
#include <cmath>

#include "engine/core/math.h"

namespace Engine::UIMath {

inline Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
inline Vector2 Lerp(Vector2 a, Vector2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
inline Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return v < 0 ? 0.f : (v > 1 ? 1.f : v); }
// a / b, or fallback where the quotient would be infinite or NaN.
inline float SafeDiv(float a, float b, float fallback = 0) {
    if (b == 0 || !std::isfinite(b)) return fallback;
    const float q = a / b;
    return std::isfinite(q) ? q : fallback;
}
inline bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace Engine::UIMath
