// Buttons.
#include "engine/ui/button.h"

namespace Engine {

// Both handlers apply the same state check before raising onClick, but only a click has a pointer
// button to test.
void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left || !IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnSubmit(BaseEventData& /*eventData*/) {
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace Engine
