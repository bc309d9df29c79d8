// The UI event system: every frame it turns touches (or, without touches, the mouse) into pointer events on
// the objects that the raycasters find under them.
#pragma once
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/input.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer_event_data.h"

namespace Engine {

// Runs as its own Update (so handlers run among the frame's updates), and only the current event system
// processes input. A press goes to the nearest pointer-down handler up from the object hit (or, without one,
// the nearest click handler); the release goes to the pressed object as pointer-up, and as a click when the
// click handler under the release point is the pressed object. Moving a pressed pointer drags the nearest
// drag handler. Only the left mouse button and touches are processed.
//
// A press also selects: the nearest object up from the one hit that carries an active selectable control
// becomes the selected object (none when there is no such control). The submit key (Return) sends a submit
// event to the selected object's handlers, while that object lives and is active.
class EventSystem : public Component {
public:
    static constexpr KeyCode kSubmitKey = KeyCode::Return;

    // The first enabled event system, or null.
    static EventSystem* current();

    // Null when nothing is selected or the selected object has been destroyed.
    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* selected) { selected_ = selected; }

    // Whether a fresh raycast at the pointer's position (-1: the mouse; else the touch with that finger id)
    // hits anything; false for a pointer that does not exist.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // Every raycaster's hits at the event's position, topmost first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ProcessPointer(PointerEventData& data, Vector2 position, bool pressed, bool released, bool canceled);
    RaycastResult FirstHit(const PointerEventData& data) const;
    void ProcessSubmit();
    std::map<int, PointerEventData> pointers_;
    Ref<GameObject> selected_;
};

}  // namespace Engine
