// Toggles.
#include "engine/ui/toggle.h"

#include "engine/ui/graphic.h"

namespace Engine {

// Keeps one on/off flag and mirrors it in the graphic's alpha. Flag and graphic are updated before
// the listeners run, so they see the new state; setting the same value raises nothing.
void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    Show();
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    Show();
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left || !IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    Show();
}

void Toggle::Show() {
    if (graphic) graphic->SetCanvasRendererAlpha(isOn_ ? 1.f : 0.f);
}

}  // namespace Engine
