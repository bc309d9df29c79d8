// Pointer processing and raycast ranking.
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/component_list.h"
#include "engine/core/input.h"
#include "engine/ui/base_raycaster.h"
#include "engine/ui/event_interfaces.h"
#include "engine/ui/execute_events.h"
#include "engine/ui/selectable.h"

namespace Engine {
namespace {
// Turns submit, touch and mouse input into handler calls on UI objects. Update lets only the
// current event system work: submit goes first, then each touch, or the mouse when there is none,
// goes to ProcessPointer. That asks FirstHit for the object under the pointer, using hits gathered
// from the raycasters and ranked here, and runs the press, drag and release steps. The data kept
// in pointers_ under each pointer's id carries the press and drag targets from one frame to the
// next.
bool RanksAbove(const RaycastResult& a, const RaycastResult& b) {
    BaseRaycaster* ma = a.module.Get();
    BaseRaycaster* mb = b.module.Get();
    if (ma != mb && ma && mb) {
        Camera* ca = ma->eventCamera();
        Camera* cb = mb->eventCamera();
        // Camera depth decides only when both raycasters have a camera; otherwise, or on a tie,
        // the priorities follow.
        if (ca && cb && ca->depth != cb->depth) return ca->depth > cb->depth;
        if (ma->sortOrderPriority() != mb->sortOrderPriority())
            return ma->sortOrderPriority() > mb->sortOrderPriority();
        if (ma->renderOrderPriority() != mb->renderOrderPriority())
            return ma->renderOrderPriority() > mb->renderOrderPriority();
    }
    // Reached by hits of one raycaster and by ties between two. Higher layer, order and depth win,
    // then the smaller distance and index.
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.depth != b.depth) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
}
}  // namespace

bool RaycastResult::isValid() const { return gameObject && module; }

Camera* PointerEventData::enterEventCamera() const {
    return pointerCurrentRaycast.module ? pointerCurrentRaycast.module->eventCamera() : nullptr;
}
Camera* PointerEventData::pressEventCamera() const {
    return pointerPressRaycast.module ? pointerPressRaycast.module->eventCamera() : nullptr;
}

void BaseRaycaster::OnEnable() { ComponentList<BaseRaycaster>::Add(this); }
void BaseRaycaster::OnDisable() { ComponentList<BaseRaycaster>::Remove(this); }

EventSystem* EventSystem::current() {
    // The first live entry is the current one; further enabled event systems stay idle in Update.
    auto live = ComponentList<EventSystem>::Live();
    return live.empty() ? nullptr : live.front();
}

void EventSystem::OnEnable() { ComponentList<EventSystem>::Add(this); }
void EventSystem::OnDisable() {
    ComponentList<EventSystem>::Remove(this);
    // Presses and drags in progress are forgotten here without an up or end-drag event.
    pointers_.clear();
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    results.clear();
    for (auto& raycaster : ComponentList<BaseRaycaster>::Snapshot())
        if (raycaster && raycaster->isActiveAndEnabled()) raycaster->Raycast(eventData, results);
    // A stable sort keeps hits that tie on everything in the order the raycasters added them.
    std::stable_sort(results.begin(), results.end(), RanksAbove);
}

RaycastResult EventSystem::FirstHit(const PointerEventData& data) const {
    std::vector<RaycastResult> results;
    RaycastAll(data, results);
    for (auto& r : results)
        if (r.gameObject) return r;
    return {};
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    PointerEventData probe;
    probe.pointerId = pointerId;
    // Negative ids mean the mouse. Any other id must belong to a present touch, or the answer is
    // false.
    if (pointerId < 0) {
        const Vector3 m = Input::mousePosition();
        probe.position = {m.x, m.y};
    } else {
        bool found = false;
        for (auto& t : Input::touches())
            if (t.fingerId == pointerId) {
                probe.position = t.position;
                found = true;
            }
        if (!found) return false;
    }
    return FirstHit(probe).isValid();
}

namespace {
// The nearest object from go up whose selectable control is active, or null.
GameObject* SelectableUpFrom(GameObject* go) {
    // Starts at the hit object itself, so a press on a label inside a button selects the button.
    // Objects whose selectables are all inactive are passed over.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        for (auto* selectable : t->gameObject()->GetComponents<Selectable>())
            if (selectable->IsActive()) return t->gameObject();
    return nullptr;
}
}  // namespace

void EventSystem::ProcessSubmit() {
    if (!Input::GetKeyDown(kSubmitKey)) return;
    GameObject* selected = selected_.Get();
    if (!selected || !selected->activeInHierarchy()) return;
    BaseEventData data;
    data.selectedObject = selected;
    ExecuteEvents::Execute<ISubmitHandler>(selected, "OnSubmit",
                                           [&](ISubmitHandler& h) { h.OnSubmit(data); });
}

void EventSystem::Update() {
    if (current() != this) return;
    const auto self = shared_from_this();  // a handler may destroy this event system at once
    ProcessSubmit();
    // A submit handler may have disabled or destroyed this event system, so its state is tested
    // again before pointers are handled.
    if (IsDestroyed() || current() != this) return;
    if (Input::touchCount() > 0) {
        for (const Touch& t : Input::touches()) {
            auto& data = pointers_[t.fingerId];
            data.pointerId = t.fingerId;
            ProcessPointer(data, t.position, t.phase == TouchPhase::Began,
                           t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled,
                           t.phase == TouchPhase::Canceled);
            // A finished touch loses its entry, so a later touch with the same id starts with
            // fresh data.
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) pointers_.erase(t.fingerId);
            if (IsDestroyed() || current() != this) return;  // a handler switched the event system off
        }
        // Touches replace the mouse for this frame, and the mouse's entry stays as it was.
        return;
    }
    const Vector3 m = Input::mousePosition();
    // The mouse keeps one entry for good, which is why a release has to clear its press and drag
    // targets.
    auto& data = pointers_[-1];
    data.pointerId = -1;
    ProcessPointer(data, {m.x, m.y}, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), false);
}

void EventSystem::ProcessPointer(PointerEventData& data, Vector2 position, bool pressed, bool released,
                                 bool canceled) {
    // The delta needs the old position, so it comes before the overwrite: from (10, 10) to (13,
    // 14) it is (3, 4).
    data.delta = position - data.position;
    data.position = position;
    data.button = InputButton::Left;
    data.pointerCurrentRaycast = FirstHit(data);
    GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
    data.pointerEnter = over;

    if (pressed) {
        data.eligibleForClick = true;
        // A new touch has no earlier position to measure from, so the press frame reports no
        // movement.
        data.delta = {};
        data.dragging = false;
        data.used = false;
        data.pressPosition = position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        // Pressing where no active selectable is found clears the selection.
        selected_ = SelectableUpFrom(over);
        GameObject* target = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            over, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        // With no handler for the press itself, the nearest click handler becomes the target, so
        // an object that only handles clicks can still be clicked.
        if (!target) target = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        data.pointerPress = target;
        data.rawPointerPress = over;
        data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
        data.clickCount = 1;
    } else if (data.pointerDrag && data.IsPointerMoving() && !released) {
        // The drag begins with the first movement after the press, not with the press itself, and
        // the first OnDrag follows OnBeginDrag in the same frame.
        if (!data.dragging) {
            data.dragging = true;
            ExecuteEvents::Execute<IBeginDragHandler>(data.pointerDrag.Get(), "OnBeginDrag",
                                                      [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        }
        // Tested again because the begin handler may have destroyed or cleared the drag target.
        if (data.pointerDrag)
            ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.Get(), "OnDrag",
                                                 [&](IDragHandler& h) { h.OnDrag(data); });
    }

    if (released) {
        // A copy of the reference, so the click test below still knows the press target if the up
        // handler changes the data.
        const Ref<GameObject> press = data.pointerPress;
        if (press)
            ExecuteEvents::Execute<IPointerUpHandler>(press.Get(), "OnPointerUp",
                                                      [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // The object that took the press must also be the one that takes clicks at the release
        // point. Moving from a button's label to its icon still clicks; releasing outside it does
        // not. Dragging alone does not prevent the click, but a handler can by clearing
        // eligibleForClick.
        if (!canceled && press && press.Get() == clickHandler && data.eligibleForClick)
            ExecuteEvents::Execute<IPointerClickHandler>(
                press.Get(), "OnPointerClick", [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
        // Sent only for a drag that began, after any click, and for a canceled touch too.
        if (data.dragging && data.pointerDrag)
            ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.Get(), "OnEndDrag",
                                                    [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        // Without this reset, moving the mouse after the release would go on dragging the old
        // target.
        data.eligibleForClick = false;
        data.dragging = false;
        data.pointerPress.Reset();
        data.rawPointerPress.Reset();
        data.pointerDrag.Reset();
    }
}

}  // namespace Engine
