// Relative sorting of an element's own canvas.
#include "text_effects/relative_ui_canvas.h"

#include <algorithm>
#include <limits>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/ui/graphic_raycaster.h"
#include "framework/sdk/pelmor_extension.h"

namespace UIComponment {
namespace {
// parent + offset, held at the ends of int: an order beyond them would wrap to the other end and draw the
// element under everything (or over everything) instead of as far from its parent as an order can be.
int Shifted(int order, int offset) {
    const long long sum = static_cast<long long>(order) + offset;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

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
    own->sortingOrder = Shifted(above->sortingOrder, offset);
    if (addGraRay && !GetComponent<Engine::GraphicRaycaster>())
        gameObject()->AddComponent<Engine::GraphicRaycaster>();
}

void RelativeUICanvas::Update() {
    if (!parent || !current) return;
    if (parent->sortingOrder != prevOrder) {
        prevOrder = parent->sortingOrder;
        current->sortingOrder = Shifted(prevOrder, offset);
    }
}

void RelativeUICanvas::Register() {
    Engine::ComponentRegistry::Register<RelativeUICanvas>(kFullTypeName)
        .Field("offset", &RelativeUICanvas::offset)
        .Field("addGraRay", &RelativeUICanvas::addGraRay);
}

}  // namespace UIComponment
