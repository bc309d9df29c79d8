// A group over a UI subtree: shared alpha, whether it takes input and whether raycasts stop on it.
#pragma once
#include "engine/core/component.h"
#include "engine/ui/graphic.h"

namespace Engine {

class CanvasGroup : public Component, public ICanvasRaycastFilter {
public:
    // Read whenever drawing, raycasts or interaction checks need them.
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Groups further up no longer apply below this one.
    bool ignoreParentGroups = false;

    bool IsRaycastLocationValid(Vector2 /*screenPoint*/, Camera* /*eventCamera*/) override {
        return blocksRaycasts;
    }
};

}  // namespace Engine
