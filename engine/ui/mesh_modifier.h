// Mesh modifiers: components that edit a graphic's mesh after it is populated, at every rebuild.
#pragma once
#include "engine/core/component.h"
#include "engine/ui/vertex_helper.h"

namespace Engine {

class Graphic;

// Called at every rebuild of the graphic on the same object, enabled or not: a modifier that should only act
// while enabled checks that itself (BaseMeshEffect::IsActive).
class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

// Base of mesh effects: enabling or disabling one rebuilds its graphic.
class BaseMeshEffect : public Component, public IMeshModifier {
public:
    // The graphic on the same object, or null.
    Graphic* graphic() const;
    bool IsActive() const { return isActiveAndEnabled(); }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
