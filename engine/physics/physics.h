// 3D colliders for clicks on models: box colliders, ray casts through them, and mouse hooks on their objects.
#pragma once
#include <limits>

#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

class Collider;

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{};
    float distance = 0;
};

class Collider : public Component {
public:
    // The nearest hit of the ray within maxDistance; rotation is not modelled.
    virtual bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const = 0;
    void OnEnable() override;
    void OnDisable() override;
};

// A box around center (local, scaled by the transform) of the given size.
class BoxCollider : public Collider {
public:
    Vector3 center{};
    Vector3 size{1, 1, 1};
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;
};

// Components that want the mouse (or the first touch) on their object's collider implement this: down over
// the collider, drag while held, up wherever released, and up-as-button when released over the same collider.
class IMouseHandler {
public:
    virtual ~IMouseHandler() = default;
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}
    virtual void OnMouseUp() {}
    virtual void OnMouseUpAsButton() {}
};

namespace Physics {
// The nearest enabled collider on a layer in layerMask that the ray hits.
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
             int layerMask = -1);
// Frame step after input: casts the mouse position through the cameras (highest depth first) and calls the
// mouse hooks on the hit object's active components. Independent of the UI event system.
void SendMouseEvents();
}  // namespace Physics

}  // namespace Engine
