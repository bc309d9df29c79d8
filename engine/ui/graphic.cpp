// Graphics: dirty tracking, mesh building and raycast filtering.
#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_update_registry.h"
#include "engine/ui/mesh_modifier.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

// Tracks what changed on a graphic, rebuilds its mesh on request and decides whether a raycast may
// hit it. Changing the colour or material sets a dirty flag and, while the graphic is active and
// enabled, registers it with CanvasUpdateRegistry. Rebuild later consumes the flags and, for dirty
// vertices, runs PopulateMesh and stores the outcome in mesh_. Raycast is independent of the mesh
// and only consults filters up the hierarchy.
std::shared_ptr<Material> Graphic::defaultGraphicMaterial() {
    static const auto material = [] {
        auto m = std::make_shared<Material>("UI/Default");
        m->SetName("Default UI Material");
        return m;
    }();
    return material;
}

void Graphic::SetColor(Color value) {
    if (value == color_) return;
    color_ = value;
    SetVerticesDirty();
}

std::shared_ptr<Material> Graphic::material() const { return material_ ? material_ : defaultMaterial(); }

void Graphic::SetMaterial(std::shared_ptr<Material> material) {
    if (material == material_) return;
    material_ = std::move(material);
    SetMaterialDirty();
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }
Canvas* Graphic::canvas() const { return FindCanvasInParents(this); }

void Graphic::SetAllDirty() {
    const auto keep = weak_from_this().lock();  // a derived dirty hook may run code that destroys this
    SetLayoutDirty();
    SetVerticesDirty();
    if (IsDestroyed()) return;
    SetMaterialDirty();
}

void Graphic::SetVerticesDirty() {
    verticesDirty_ = true;
    // The flag is set even while the graphic is inactive, but it is queued only when active and
    // enabled. OnEnable marks everything dirty again, which queues changes made in the meantime.
    if (isActiveAndEnabled()) CanvasUpdateRegistry::RegisterGraphicForRebuild(this);
}

void Graphic::SetMaterialDirty() {
    materialDirty_ = true;
    if (isActiveAndEnabled()) CanvasUpdateRegistry::RegisterGraphicForRebuild(this);
}

void Graphic::OnEnable() { SetAllDirty(); }
void Graphic::OnDisable() {}
void Graphic::OnRectTransformDimensionsChange() { SetVerticesDirty(); }

void Graphic::PopulateMesh(VertexHelper& vh) {
    vh.Clear();
    auto* rt = rectTransform();
    // Leaves the helper empty and skips the modifiers too.
    if (!rt) return;
    const Rect r = rt->rect();
    // A NaN or infinite size would put vertices at unusable positions, so the shape is left out;
    // the modifiers below still run, on an empty helper.
    if (std::isfinite(r.width) && std::isfinite(r.height)) OnPopulateMesh(vh);
    auto components = gameObject()->components();  // a modifier may add or remove components
    for (auto& c : components) {
        // An earlier modifier may have destroyed this one while the copied list still holds it.
        // Enabled state is not checked here.
        if (c->IsDestroyed()) continue;
        if (auto* modifier = dynamic_cast<IMeshModifier*>(c.get()))
            World::Guard(c.get(), "ModifyMesh", [&] { modifier->ModifyMesh(vh); });
    }
}

void Graphic::Rebuild() {
    const bool vertices = verticesDirty_;
    // Cleared first: what marks the graphic dirty during the build counts for the next rebuild.
    verticesDirty_ = false;
    materialDirty_ = false;
    // A material change alone ends here: its flag is cleared, while the mesh and rebuildCount_
    // stay as they are.
    if (!vertices) return;
    VertexHelper vh;
    PopulateMesh(vh);
    vh.FillMesh(mesh_);
    ++rebuildCount_;
}

// Builds one quad over the rectangle, from the xMin, yMin corner through xMin, yMax. The two
// triangles share the diagonal between vertices 0 and 2, and the uvs stretch the full 0..1 range
// across the quad.
void Graphic::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = rectTransform()->rect();
    const Color32 c = Color32::From(color_);
    vh.AddVert({r.xMin(), r.yMin(), 0}, c, {0, 0, 0, 0});
    vh.AddVert({r.xMin(), r.yMax(), 0}, c, {0, 1, 0, 0});
    vh.AddVert({r.xMax(), r.yMax(), 0}, c, {1, 1, 0, 0});
    vh.AddVert({r.xMax(), r.yMin(), 0}, c, {1, 0, 0, 0});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

bool Graphic::Raycast(Vector2 screenPoint, Camera* eventCamera) const {
    if (!isActiveAndEnabled()) return false;
    bool ignoreParentGroups = false;
    for (const Transform* t = transform(); t; t = t->parent()) {
        bool lastLevel = false;
        auto components = t->gameObject()->components();
        for (auto& c : components) {
            if (c->IsDestroyed()) continue;
            if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->overrideSorting)
                lastLevel = true;
            auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c.get());
            if (!filter || !c->isActiveAndEnabled()) continue;
            if (auto* group = dynamic_cast<const CanvasGroup*>(c.get())) {
                // A group that ignores its parents is still asked itself; the flag only skips
                // groups met after it. Filters that are not groups keep their veto further up.
                if (ignoreParentGroups) continue;
                if (group->ignoreParentGroups) ignoreParentGroups = true;
            }
            if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
        }
        // Tested after the object's last component, so filters beside the overriding canvas count
        // whatever the component order.
        if (lastLevel) break;
    }
    return true;
}

}  // namespace Engine
