// What the event system tells pointer handlers: where the pointer is, what it hit and pressed, and with which
// camera.
#pragma once
#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace Engine {

class BaseRaycaster;

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<BaseRaycaster> module;
    float distance = 0;
    int index = 0;         // position in the raycaster's own results
    int depth = 0;         // drawing order within its sorting canvas (higher draws above)
    int sortingLayer = 0;  // layer value
    int sortingOrder = 0;
    Vector3 worldPosition{};
    Vector2 screenPosition{};
    bool isValid() const;
};

// One per pointer (touch finger id, or -1 for the left mouse button), kept by the event system from press to
// release. Objects are weak handles: a pressed object destroyed meanwhile reads as null.
struct PointerEventData {
    int pointerId = -1;
    Vector2 position{};
    Vector2 delta{};
    Vector2 pressPosition{};
    InputButton button = InputButton::Left;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;
    bool dragging = false;
    int clickCount = 0;
    float clickTime = 0;
    bool used = false;

    // The camera of the raycaster that found what the pointer is over / what it pressed; null for overlay
    // canvases.
    Camera* enterEventCamera() const;
    Camera* pressEventCamera() const;
    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    void Use() { used = true; }
};

}  // namespace Engine
