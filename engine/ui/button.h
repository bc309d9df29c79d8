// A push button: a left click, or a submit while it is selected, raises onClick when it is active and
// interactable.
#pragma once
#include "engine/core/event.h"
#include "engine/ui/event_interfaces.h"
#include "engine/ui/selectable.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Event<> onClick;
    // Derived buttons override this and call it to get the button's own click handling.
    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
};

}  // namespace Engine
