// Canvases: hierarchy queries, drawing order and the placement of root screen-space canvases.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/component_list.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/canvas_update_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sorting_layer.h"

namespace Engine {
namespace {
// Answers which canvas governs a component, how it sorts and how large its units are, and places
// root canvases on the screen. The queries walk up the transforms on each call and cache nothing,
// so changes to the hierarchy or settings count at once. Scale, sorting and event camera are read
// from the root or the sorting canvas. Enabled canvases join a shared list, which SyncRootCanvases
// goes through to place each root that the canvas drives.
float Sane(float v) { return std::isfinite(v) && v > 0 ? v : 1.f; }

// A disabled canvas counts as absent, so the walks pass it and go on to the next one above.
Canvas* EnabledCanvasOn(const Transform* t) {
    auto* c = t->gameObject()->GetComponent<Canvas>();
    return c && c->enabled() ? c : nullptr;
}
}  // namespace

Canvas* FindCanvasInParents(const Component* component) {
    if (!component || !component->transform()) return nullptr;
    for (const Transform* t = component->transform(); t; t = t->parent())
        if (auto* c = EnabledCanvasOn(t)) return c;
    return nullptr;
}

std::string Canvas::sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID); }
void Canvas::SetSortingLayerName(std::string_view name) { sortingLayerID = SortingLayer::NameToID(name); }

bool Canvas::isRootCanvas() const {
    if (!transform()) return true;
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (EnabledCanvasOn(t)) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    if (!transform()) return root;
    // The walk does not stop at the first hit; each enabled canvas higher up replaces the last,
    // which leaves the outermost.
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = EnabledCanvasOn(t)) root = c;
    return root;
}

const Canvas* Canvas::SortingCanvas() const {
    const Canvas* c = this;
    // Climbs until a canvas overrides sorting or is a root. A plain canvas inside an overriding
    // one sorts with that one, even if a root lies above both.
    while (!c->overrideSorting && !c->isRootCanvas()) {
        const Transform* parent = c->transform()->parent();
        const Canvas* above = parent ? FindCanvasInParents(parent) : nullptr;
        if (!above) break;
        c = above;
    }
    return c;
}

int Canvas::renderSortingOrder() const { return SortingCanvas()->sortingOrder; }
int Canvas::renderSortingLayerValue() const {
    return SortingLayer::GetLayerValueFromID(SortingCanvas()->sortingLayerID);
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    // A root is its own root, so this call goes only one level deep.
    if (root != this) return root->scaleFactor();
    // A world-space root ignores its scaler and uses the stored factor.
    if (renderMode != RenderMode::WorldSpace)
        if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
            return Sane(scaler->ComputeScaleFactor());
    return Sane(scaleFactor_);
}

void Canvas::SetScaleFactor(float value) {
    // The value is stored even when an enabled scaler currently decides the factor; it applies
    // once the scaler no longer does.
    scaleFactor_ = Sane(value);
    SyncRootCanvases();
}

Vector2 Canvas::ScreenSizeInCanvasUnits() const {
    const float s = scaleFactor();
    // A 1920 x 1080 screen at scale 2 gives 960 x 540 units.
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

Camera* Canvas::EventCamera() const {
    const Canvas* root = rootCanvas();
    switch (root->renderMode) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return root->worldCamera.Get();
        case RenderMode::WorldSpace: return root->worldCamera ? root->worldCamera.Get() : Camera::main();
    }
    return nullptr;
}

void Canvas::OnEnable() {
    ComponentList<Canvas>::Add(this);
    SyncRootCanvases();
}

void Canvas::OnDisable() { ComponentList<Canvas>::Remove(this); }

void Canvas::SyncRoot() {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt || !rt->IsDrivenByCanvas()) return;
    const float s = scaleFactor();
    const Vector2 size = ScreenSizeInCanvasUnits();
    Vector3 scale{s, s, s};
    Vector3 position{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f,
                     0};
    if (renderMode == RenderMode::ScreenSpaceCamera && worldCamera) {
        const Camera* cam = worldCamera.Get();
        // One canvas unit covers s pixels: at 0.01 world units per pixel and scale 2, it becomes
        // 0.02 world units.
        const float u = cam->WorldUnitsPerPixel(planeDistance) * s;
        scale = {u, u, u};
        position = cam->transform()->position() + Vector3{0, 0, planeDistance};
    }
    // The rect's own scale and position are compared too, so a root that other code has moved is
    // put back even when the screen is unchanged.
    if (scale == appliedScale_ && position == appliedPosition_ && size == appliedSize_ &&
        rt->localScale == scale && rt->position() == position)
        return;
    // The new values are recorded and set before RefreshLayout, so a sync started from a layout
    // hook can find them in place and return early.
    appliedScale_ = scale;
    appliedPosition_ = position;
    appliedSize_ = size;
    rt->localScale = scale;
    rt->SetPosition(position);
    rt->RefreshLayout();
}

void Canvas::SyncRootCanvases() {
    for (auto& c : ComponentList<Canvas>::Snapshot())  // layout hooks may enable, disable or destroy canvases
        if (c && c->enabled()) c->SyncRoot();
}

void Canvas::ForceUpdateCanvases() { CanvasUpdateRegistry::PerformUpdate(); }

}  // namespace Engine
