// Conversions between screen points and rect transforms, through a camera or (null) straight to overlay
// pixels.
#pragma once
#include "engine/core/camera.h"
#include "engine/core/math.h"

namespace Engine {

class RectTransform;

class RectTransformUtility {
public:
    // The screen point on the rect's plane, in world space; false when the ray misses the plane (behind the
    // camera) or there is no rect.
    static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam,
                                                   Vector3& worldPoint);
    // The screen point in the rect's local space; false as above, and for a rect scaled to zero.
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam,
                                                   Vector2& localPoint);
    // Whether the screen point lies in the rect (lower and left edges inclusive, upper and right exclusive).
    static bool RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* cam = nullptr);
    static Vector2 WorldToScreenPoint(Camera* cam, Vector3 worldPoint);
};

}  // namespace Engine
