// What the event system tells handlers of events that have no pointer (submit): the selected object at the
// time, and whether a handler used the event.
#pragma once
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace Engine {

struct BaseEventData {
    Ref<GameObject> selectedObject;
    bool used = false;
    void Use() { used = true; }
};

}  // namespace Engine
