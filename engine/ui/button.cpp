// Buttons.
#include "engine/ui/button.h"

namespace Engine {

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left || !IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace Engine
