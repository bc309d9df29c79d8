// A click on a 3D model: a press on the model's collider raises pelmorEvent, unless the touch is over the UI
// and the check is on.
#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/physics/physics.h"
#include "framework/core/full_type_name.h"

namespace GameFramework {

class ModelClick : public Engine::Component, public Engine::IMouseHandler {
public:
    HGAME_FULL_TYPE_NAME(ModelClick, "GameFramework.ModelClick")

    // Listeners come from the scene's package JSON.
    Engine::Event<> pelmorEvent;
    bool needCheck = true;

    void OnMouseDown() override;

protected:
    virtual void MouseDown();
    // Asked only while the touch is over the UI.
    virtual bool NeedCheck();
};

}  // namespace GameFramework
