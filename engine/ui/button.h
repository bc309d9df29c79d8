// A push button: a left click while it is active and interactable raises onClick.
#pragma once
#include "engine/core/event.h"
#include "engine/ui/event_interfaces.h"
#include "engine/ui/selectable.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    // Derived buttons override this and call it to get the button's own click handling.
    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace Engine
