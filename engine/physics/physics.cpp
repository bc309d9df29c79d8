// Ray casts against box colliders and the mouse hooks.
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_list.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"

namespace Engine {
namespace {
// Holds the object under the mouse at the last press, kept between calls until release; empty when
// the press hit nothing.
Ref<GameObject>& Pressed() {
    static Ref<GameObject> pressed;
    return pressed;
}
const bool kReset = Statics::OnReset([] { Pressed().Reset(); }, Statics::Layer::Engine);

template <class F>
void SendToHandlers(GameObject* go, const char* hook, F call) {
    // Iterates over a local copy, so a handler that adds or removes components does not disturb
    // the loop. Enabled state is read just before each call, so one handler can silence a later
    // one.
    auto components = go->components();
    for (auto& c : components)
        if (auto* h = dynamic_cast<IMouseHandler*>(c.get()); h && c->isActiveAndEnabled())
            World::Guard(c.get(), hook, [&] { call(*h); });
}
}  // namespace

void Collider::OnEnable() { ComponentList<Collider>::Add(this); }
void Collider::OnDisable() { ComponentList<Collider>::Remove(this); }

// Slab test: intersects the ray's distance intervals for the three axes. From x = 0 along +x, a
// box spanning 4 to 6 gives enter 4, exit 6, so the hit is at 4. Only position and scale place the
// box; rotation is not read.
bool BoxCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    const Vector3 scale = transform()->lossyScale();
    const Vector3 origin = transform()->position();
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const float c[3] = {origin.x + center.x * scale.x, origin.y + center.y * scale.y,
                        origin.z + center.z * scale.z};
    // The absolute value keeps lo <= hi under a negative scale.
    const float h[3] = {std::abs(size.x * scale.x) / 2, std::abs(size.y * scale.y) / 2,
                        std::abs(size.z * scale.z) / 2};
    // Starting at 0 cuts off whatever lies behind the origin; a ray starting inside the box hits
    // at distance 0.
    float enter = 0, exit = maxDistance;
    for (int i = 0; i < 3; ++i) {
        const float lo = c[i] - h[i], hi = c[i] + h[i];
        // A ray parallel to this slab never crosses its faces, and dividing could give NaN, so
        // only the origin decides.
        if (d[i] == 0) {
            if (o[i] < lo || o[i] > hi) return false;
            continue;
        }
        float t0 = (lo - o[i]) / d[i], t1 = (hi - o[i]) / d[i];
        // A negative direction meets the high face first.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) return false;
    }
    hit.collider = const_cast<BoxCollider*>(this);
    hit.distance = enter;
    hit.point = ray.GetPoint(enter);
    return true;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    bool found = false;
    for (auto* c : ComponentList<Collider>::Live()) {
        // Masking with 31 keeps the shift within an int's bits.
        if (!c->isActiveAndEnabled() || !(layerMask & (1 << (c->gameObject()->layer & 31)))) continue;
        RaycastHit candidate;
        // On equal distances the collider listed earlier wins.
        if (c->Raycast(ray, candidate, maxDistance) && (!found || candidate.distance < hit.distance)) {
            hit = candidate;
            found = true;
        }
    }
    return found;
}

void Physics::SendMouseEvents() {
    const Vector3 mouse = Input::mousePosition();
    Ref<GameObject> over;
    // The first camera with a hit decides, even if a later one would hit something nearer.
    for (auto* cam : Camera::allCameras()) {
        RaycastHit hit;
        if (Raycast(cam->ScreenPointToRay(mouse), hit, cam->farClipPlane, cam->cullingMask)) {
            over = hit.collider->gameObject();
            break;
        }
    }
    auto& pressed = Pressed();
    if (Input::GetMouseButtonDown(0)) {
        pressed = over;
        if (over) SendToHandlers(over.Get(), "OnMouseDown", [](IMouseHandler& h) { h.OnMouseDown(); });
    } else if (Input::GetMouseButton(0) && pressed) {
        SendToHandlers(pressed.Get(), "OnMouseDrag", [](IMouseHandler& h) { h.OnMouseDrag(); });
    }
    // Not an else branch: a press and release seen in one call send both events.
    if (Input::GetMouseButtonUp(0)) {
        // Cleared before the handlers run, hence the copy.
        const Ref<GameObject> target = pressed;
        pressed.Reset();
        if (target) SendToHandlers(target.Get(), "OnMouseUp", [](IMouseHandler& h) { h.OnMouseUp(); });
        if (target && over == target)
            SendToHandlers(target.Get(), "OnMouseUpAsButton",
                           [](IMouseHandler& h) { h.OnMouseUpAsButton(); });
    }
}

}  // namespace Engine
