// Relative sorting of an element's own canvas.
#include "text_effects/relative_ui_canvas.h"

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/ui/graphic_raycaster.h"
#include "framework/sdk/pelmor_extension.h"

namespace UIComponment {

void RelativeUICanvas::Start() { RefreshCanvas(); }

void RelativeUICanvas::RefreshCanvas() {
    if (Engine::Transform* above = transform()->parent())
        parent = above->gameObject()->GetComponentInParent<Engine::Canvas>();
    if (!parent) return;
    current = GameFramework::PelmorExtension::GetOrAddComponent<Engine::Canvas>(gameObject());
    if (!current) return;
    Engine::Canvas* own = current.Get();
    Engine::Canvas* above = parent.Get();
    own->overrideSorting = true;
    own->sortingLayerID = above->sortingLayerID;
    own->additionalShaderChannels = above->additionalShaderChannels;
    prevOrder = above->sortingOrder;
    own->sortingOrder = above->sortingOrder + offset;
    if (addGraRay && !GetComponent<Engine::GraphicRaycaster>())
        gameObject()->AddComponent<Engine::GraphicRaycaster>();
}

void RelativeUICanvas::Update() {
    if (!parent || !current) return;
    if (parent->sortingOrder != prevOrder) {
        prevOrder = parent->sortingOrder;
        current->sortingOrder = prevOrder + offset;
    }
}

void RelativeUICanvas::Register() {
    Engine::ComponentRegistry::Register<RelativeUICanvas>(kFullTypeName)
        .Field("offset", &RelativeUICanvas::offset)
        .Field("addGraRay", &RelativeUICanvas::addGraRay);
}

}  // namespace UIComponment
