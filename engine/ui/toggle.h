// An on/off switch: a click flips it, its graphic shows while it is on, changes raise onValueChanged.
#pragma once
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/event_interfaces.h"
#include "engine/ui/selectable.h"

namespace Engine {

class Graphic;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;
    // Shown (renderer alpha 1) while on, hidden (0) while off.
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnable() override;

private:
    void Show();
    bool isOn_ = true;
};

}  // namespace Engine
