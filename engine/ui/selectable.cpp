// Interactable checks.
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"

namespace Engine {

// Walks from this object to the root after checking its own switch; disabled groups are skipped,
// and reaching the root without a refusal means yes.
bool Selectable::IsInteractable() const {
    if (!interactable_) return false;
    for (const Transform* t = transform(); t; t = t->parent())
        for (auto* group : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            if (!group->interactable) return false;
            // Tested after interactable, so a group that ignores its parents can still refuse.
            if (group->ignoreParentGroups) return true;
        }
    return true;
}

}  // namespace Engine
