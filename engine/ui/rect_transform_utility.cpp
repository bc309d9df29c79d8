// Screen and rect conversions.
#include "engine/ui/rect_transform_utility.h"

#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

// Turns a screen point into a world point on the plane of constant z through the rect, then into
// offsets from the rect's position, then into a containment test. Each step builds on the one
// before and passes its failure on as false, so output parameters count only after true.
// WorldToScreenPoint goes the opposite way.
bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint,
                                                              Camera* cam, Vector3& worldPoint) {
    if (!rect) return false;
    Canvas::SyncRootCanvases();
    const float planeZ = rect->position().z;
    if (!cam) {
        worldPoint = {screenPoint.x, screenPoint.y, planeZ};
        return true;
    }
    const Ray ray = cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
    if (ray.direction.z == 0) return false;
    const float t = (planeZ - ray.origin.z) / ray.direction.z;
    // Written as a negated comparison so that NaN is rejected along with planes behind the ray's
    // origin. With origin z -10, plane z 0 and direction z 0.5, t is 20.
    if (!(t >= 0) || !std::isfinite(t)) return false;
    worldPoint = ray.GetPoint(t);
    return std::isfinite(worldPoint.x) && std::isfinite(worldPoint.y);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint,
                                                              Camera* cam, Vector2& localPoint) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, world)) return false;
    const Vector3 origin = rect->position();
    const Vector3 scale = rect->lossyScale();
    if (scale.x == 0 || scale.y == 0) return false;
    // Dividing by the accumulated scale undoes it: world x 300, origin 100 and scale 2 give local
    // x 100.
    localPoint = {(world.x - origin.x) / scale.x, (world.y - origin.y) / scale.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint,
                                                        Camera* cam) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local)) return false;
    return rect->rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(Camera* cam, Vector3 worldPoint) {
    if (!cam) return {worldPoint.x, worldPoint.y};
    const Vector3 s = cam->WorldToScreenPoint(worldPoint);
    return {s.x, s.y};
}

}  // namespace Engine
