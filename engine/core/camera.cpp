// Cameras: the enabled-camera list and the screen/world conversions.
#include "engine/core/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_list.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"

namespace Engine {
namespace {
float TanHalfFov(float fov) { return std::tan(fov * 0.5f * 3.14159265358979f / 180.f); }
}  // namespace

void Camera::OnEnable() { ComponentList<Camera>::Add(this); }

void Camera::OnDisable() { ComponentList<Camera>::Remove(this); }

Camera* Camera::main() {
    for (auto* c : ComponentList<Camera>::Live())
        if (c->gameObject() && c->gameObject()->tag == "MainCamera") return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    auto out = ComponentList<Camera>::Live();
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth > b->depth; });
    return out;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
float Camera::aspect() const {
    return Screen::height() > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(Screen::height())
                                : 0.f;
}

float Camera::WorldUnitsPerPixel(float distance) const {
    const float h = static_cast<float>(Screen::height());
    if (h <= 0) return 0;
    const float visible = orthographic ? 2 * orthographicSize : 2 * distance * TanHalfFov(fieldOfView);
    const float u = visible / h;
    return std::isfinite(u) ? u : 0.f;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Vector3 eye = transform()->position();
    const float u = WorldUnitsPerPixel(screen.z);
    const float cx = static_cast<float>(Screen::width()) * 0.5f,
                cy = static_cast<float>(Screen::height()) * 0.5f;
    return {eye.x + (screen.x - cx) * u, eye.y + (screen.y - cy) * u, eye.z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 eye = transform()->position();
    const float distance = world.z - eye.z;
    const float u = WorldUnitsPerPixel(distance);
    const float cx = static_cast<float>(Screen::width()) * 0.5f,
                cy = static_cast<float>(Screen::height()) * 0.5f;
    if (u == 0) return {cx, cy, distance};
    return {cx + (world.x - eye.x) / u, cy + (world.y - eye.y) / u, distance};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    if (orthographic) return {ScreenToWorldPoint({screen.x, screen.y, nearClipPlane}), {0, 0, 1}};
    const Vector3 eye = transform()->position();
    const Vector3 at = ScreenToWorldPoint({screen.x, screen.y, 1});
    Vector3 d = at - eye;
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > 0) d = d * (1 / len);
    return {eye, d};
}

}  // namespace Engine
