// Mesh effect base.
#include "engine/ui/mesh_modifier.h"

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

namespace Engine {

// Marks the graphic's vertices dirty when an effect switches on or off; an object without a
// graphic is left alone.
Graphic* BaseMeshEffect::graphic() const { return GetComponent<Graphic>(); }

void BaseMeshEffect::OnEnable() {
    if (auto* g = graphic()) g->SetVerticesDirty();
}

void BaseMeshEffect::OnDisable() {
    if (auto* g = graphic()) g->SetVerticesDirty();
}

}  // namespace Engine
