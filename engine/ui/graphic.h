// Base of everything a canvas draws: colour, material, raycast target, dirty flags and the mesh it builds.
#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/material.h"
#include "engine/ui/vertex_helper.h"

namespace Engine {

class Camera;
class Canvas;
class RectTransform;

// Components that may veto a raycast hit on their object's graphics (or, for groups, on their children's).
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) = 0;
};

// Marking vertices or material dirty queues the graphic; the frame's canvas update (after LateUpdate)
// rebuilds it: OnPopulateMesh fills the vertex helper, then every IMeshModifier on the object edits it, in
// component order. The result stays readable as mesh(). A graphic without a rect transform draws nothing.
class Graphic : public Component {
public:
    static std::shared_ptr<Material> defaultGraphicMaterial();

    Color color() const { return color_; }
    virtual void SetColor(Color value);

    // Read by raycasts.
    bool raycastTarget = true;

    // The material set, or the graphic's default when none is.
    std::shared_ptr<Material> material() const;
    virtual void SetMaterial(std::shared_ptr<Material> material);
    virtual std::shared_ptr<Material> defaultMaterial() const { return defaultGraphicMaterial(); }
    std::shared_ptr<Material> materialForRendering() const { return material(); }

    RectTransform* rectTransform() const;
    // The nearest enabled canvas on the object or above; null when there is none.
    Canvas* canvas() const;

    virtual void SetAllDirty();
    virtual void SetLayoutDirty() {}
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    bool verticesDirty() const { return verticesDirty_; }
    bool materialDirty() const { return materialDirty_; }

    // Builds the mesh into vh: OnPopulateMesh, then the mesh modifiers.
    void PopulateMesh(VertexHelper& vh);
    // Rebuilds now what is dirty; the canvas update calls it.
    virtual void Rebuild();
    const UIMesh& mesh() const { return mesh_; }
    int rebuildCount() const { return rebuildCount_; }

    // Whether a raycast at the point may hit this graphic: the filters on the object and above (up to a
    // canvas that overrides sorting) all agree.
    virtual bool Raycast(Vector2 screenPoint, Camera* eventCamera) const;

    // The drawing alpha on top of the colour (what fades of toggles and the like drive); not part of the
    // mesh.
    float canvasRendererAlpha() const { return rendererAlpha_; }
    void SetCanvasRendererAlpha(float alpha) { rendererAlpha_ = alpha; }

    virtual void SetNativeSize() {}

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

protected:
    virtual void OnPopulateMesh(VertexHelper& vh);
    // Stores a changed property value and marks the vertices dirty; an equal value changes nothing.
    template <class T>
    void SetVertexProperty(T& field, T value) {
        if (field == value) return;
        field = std::move(value);
        const auto keep = weak_from_this().lock();  // a derived dirty hook may run code that destroys this
        SetVerticesDirty();
        if (IsDestroyed()) return;
        SetLayoutDirty();
    }
    // Kept for components that ask for the older mesh path; both paths build the same mesh here.
    bool useLegacyMeshGeneration = false;

private:
    Color color_ = Color::white();
    std::shared_ptr<Material> material_;
    UIMesh mesh_;
    bool verticesDirty_ = true;
    bool materialDirty_ = true;
    int rebuildCount_ = 0;
    float rendererAlpha_ = 1;
};

}  // namespace Engine
