// Base of interactive controls: the interactable switch, which canvas groups above may override.
#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Engine {

class Graphic;

// Derived controls override the hooks and call these first.
class Selectable : public Component {
public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    // Interactable, and no enabled canvas group above (up to one that ignores its parents) forbids it.
    bool IsInteractable() const;
    bool IsActive() const { return isActiveAndEnabled(); }

    Ref<Graphic> targetGraphic;

    void Awake() override {}
    void OnEnable() override {}
    void Start() override {}
    void OnDisable() override {}
    void OnDestroy() override {}

private:
    bool interactable_ = true;
};

}  // namespace Engine
