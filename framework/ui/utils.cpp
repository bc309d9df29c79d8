// The touch-over-UI test through the UI event system.
#include "framework/ui/utils.h"

#include "engine/core/input.h"
#include "engine/ui/event_system.h"

namespace GameFramework {

bool Utils::IsClickOnUI() {
    if (Engine::Input::touchCount() <= 0) return false;
    auto* events = Engine::EventSystem::current();
    if (!events) return true;
    return events->IsPointerOverGameObject(Engine::Input::GetTouch(0).fingerId);
}

}  // namespace GameFramework
