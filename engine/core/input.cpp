// Input state and the queue of injected events.
#include "engine/core/input.h"

#include <algorithm>
#include <deque>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/time.h"

namespace Engine {
namespace {

// One queued input change. The order of the kinds matters: Subject sorts them into touch, mouse
// and key by comparing with the last kind of each group.
struct Injected {
    enum Kind {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCanceled,
        MouseMove,
        MouseDown,
        MouseUp,
        KeyDown,
        KeyUp
    } kind;
    int id = 0;  // finger, mouse button or key code
    Vector2 position{};
    // What a frame may change once: one touch, the mouse, one key.
    long long Subject() const {
        // The three ranges cannot meet, as a 32-bit id is far smaller than 2^40: finger 3 gives 3,
        // the mouse always -2^40, key 13 gives 2^40 + 13. Moves and all buttons share the one
        // mouse subject.
        if (kind <= TouchCanceled) return id;
        if (kind <= MouseUp) return -1LL << 40;
        return (1LL << 40) + id;
    }
};

struct InputState {
    std::vector<Touch> touches;
    Vector2 mouse{};
    // buttons holds the lasting state; the Down and Up arrays mark changes of the current frame
    // and are cleared by BeginFrame. The key sets below work the same way.
    bool buttons[3] = {}, buttonsDown[3] = {}, buttonsUp[3] = {};
    std::set<int> keys, keysDown, keysUp;
    std::deque<Injected> pending;
    bool simulateMouse = true;
};
InputState& S() {
    static InputState s;
    return s;
}
// Assigning a fresh state also drops events still queued and turns mouse simulation back on.
const bool kReset = Statics::OnReset([] { S() = InputState{}; }, Statics::Layer::Engine);

// Queued events stay invisible to the getters until a BeginFrame applies them.
void Push(Injected e) { S().pending.push_back(e); }

// The pointer is into the vector, so it holds only until a touch is added or removed.
Touch* FindTouch(int fingerId) {
    for (auto& t : S().touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

bool ValidButton(int button) { return button >= 0 && button < 3; }

// The first touch stands in for the left mouse button while simulation is on.
const Touch* SimulatingTouch() {
    auto& s = S();
    return s.simulateMouse && !s.touches.empty() ? &s.touches.front() : nullptr;
}

void Apply(const Injected& e) {
    auto& s = S();
    const float dt = static_cast<float>(Time::unscaledDeltaTime());
    switch (e.kind) {
        case Injected::TouchBegan:
            if (FindTouch(e.id)) {
                Debug::LogWarning("Input: touch " + std::to_string(e.id) + " began twice; ignored");
                return;
            }
            s.touches.push_back({e.id, e.position, {}, dt, 1, TouchPhase::Began});
            return;
        case Injected::TouchMoved:
        case Injected::TouchEnded:
        case Injected::TouchCanceled: {
            Touch* t = FindTouch(e.id);
            // An ended touch stays in the list until the next BeginFrame, so it can be found here
            // yet must not change again.
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
                Debug::LogWarning("Input: no touch " + std::to_string(e.id) + " to move or end; ignored");
                return;
            }
            if (e.kind == Injected::TouchMoved) {
                // The delta adds up from the zero set at the start of the frame, while position is
                // replaced.
                t->deltaPosition = t->deltaPosition + (e.position - t->position);
                t->position = e.position;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            } else {
                t->phase = e.kind == Injected::TouchEnded ? TouchPhase::Ended : TouchPhase::Canceled;
            }
            return;
        }
        case Injected::MouseMove: s.mouse = e.position; return;
        case Injected::MouseDown:
            // The edge is set only on a real change: a second press of a held button leaves
            // buttonsDown alone, and a release of a button that is up sets no buttonsUp.
            if (!s.buttons[e.id]) s.buttonsDown[e.id] = true;
            s.buttons[e.id] = true;
            return;
        case Injected::MouseUp:
            if (s.buttons[e.id]) s.buttonsUp[e.id] = true;
            s.buttons[e.id] = false;
            return;
        case Injected::KeyDown:
            // insert reports whether the key was new, so a repeated key down while held does not
            // count as a fresh press.
            if (s.keys.insert(e.id).second) s.keysDown.insert(e.id);
            return;
        case Injected::KeyUp:
            if (s.keys.erase(e.id)) s.keysUp.insert(e.id);
            return;
    }
}
}  // namespace

// Runs in a fixed order: last frame's ended touches and edges go first, then queued events are
// applied. Reversed, the clearing would wipe out the new edges before anyone could read them.
void Input::BeginFrame() {
    auto& s = S();
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // A touch that gets no event this frame is left Stationary with no movement.
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        t.deltaTime = static_cast<float>(Time::unscaledDeltaTime());
    }
    for (int b = 0; b < 3; ++b) s.buttonsDown[b] = s.buttonsUp[b] = false;
    s.keysDown.clear();
    s.keysUp.clear();

    std::deque<Injected> later;
    std::set<long long> changed;
    // Applies at most one change per subject and keeps the rest, in order, for later frames. Key A
    // down, A up, B down gives both downs in this frame and A up in the next. A postponed event's
    // subject is already in changed, so later events of that subject cannot overtake it.
    for (const auto& e : s.pending) {
        if (changed.count(e.Subject())) {
            later.push_back(e);
            continue;
        }
        Apply(e);
        // A move of a pressed pointer is a frame's change too (a drag), so a release after it waits; a hover
        // move does not, so a click's move and press land together.
        const bool buttonHeld = s.buttons[0] || s.buttons[1] || s.buttons[2];
        // Buttons are read after Apply, so a move counts as a drag only if a button is down at
        // that point. Two queued moves then take two frames, while hover moves are all applied in
        // one.
        if (e.kind != Injected::MouseMove || buttonHeld) changed.insert(e.Subject());
    }
    s.pending = std::move(later);
}

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int index) {
    // An index out of range yields a default Touch instead of reading past the vector.
    if (index < 0 || index >= touchCount()) return {};
    return S().touches[static_cast<size_t>(index)];
}
std::vector<Touch> Input::touches() { return S().touches; }

bool Input::simulateMouseWithTouches() { return S().simulateMouse; }
void Input::SetSimulateMouseWithTouches(bool on) { S().simulateMouse = on; }

Vector3 Input::mousePosition() {
    // While a touch stands in for the mouse, its position hides the stored mouse position, which
    // returns once the touch is gone.
    const Vector2 p = SimulatingTouch() ? SimulatingTouch()->position : S().mouse;
    return {p.x, p.y, 0};
}

bool Input::GetMouseButton(int button) {
    if (!ValidButton(button)) return false;
    // With a simulating touch, button 0 is answered from the touch alone; buttons 1 and 2 still
    // come from the mouse state. GetMouseButtonDown and GetMouseButtonUp split them the same way.
    if (auto* t = SimulatingTouch(); t && button == 0)
        return t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled;
    return S().buttons[button];
}
bool Input::GetMouseButtonDown(int button) {
    if (!ValidButton(button)) return false;
    if (auto* t = SimulatingTouch(); t && button == 0) return t->phase == TouchPhase::Began;
    return S().buttonsDown[button];
}
bool Input::GetMouseButtonUp(int button) {
    if (!ValidButton(button)) return false;
    // Works because an ended touch is kept for one frame; a canceled touch also reads as a
    // release.
    if (auto* t = SimulatingTouch(); t && button == 0)
        return t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled;
    return S().buttonsUp[button];
}

bool Input::GetKey(KeyCode key) { return S().keys.count(static_cast<int>(key)) > 0; }
bool Input::GetKeyDown(KeyCode key) { return S().keysDown.count(static_cast<int>(key)) > 0; }
bool Input::GetKeyUp(KeyCode key) { return S().keysUp.count(static_cast<int>(key)) > 0; }
// Looks at keys only; mouse buttons and touches do not count, here or in anyKeyDown.
bool Input::anyKey() { return !S().keys.empty(); }
bool Input::anyKeyDown() { return !S().keysDown.empty(); }

void Input::InjectTouchBegan(int fingerId, Vector2 position) {
    Push({Injected::TouchBegan, fingerId, position});
}
void Input::InjectTouchMoved(int fingerId, Vector2 position) {
    Push({Injected::TouchMoved, fingerId, position});
}
void Input::InjectTouchEnded(int fingerId) { Push({Injected::TouchEnded, fingerId, {}}); }
void Input::InjectTouchCanceled(int fingerId) { Push({Injected::TouchCanceled, fingerId, {}}); }
// Both events have the same subject, so the touch is Began in one frame, Ended in the next and
// removed in the one after.
void Input::InjectTap(Vector2 position, int fingerId) {
    InjectTouchBegan(fingerId, position);
    InjectTouchEnded(fingerId);
}
void Input::InjectMousePosition(Vector2 position) { Push({Injected::MouseMove, 0, position}); }
void Input::InjectMouseButtonDown(int button) {
    // Invalid buttons are dropped before queueing because Apply indexes the three-element arrays
    // unchecked.
    if (ValidButton(button)) Push({Injected::MouseDown, button, {}});
}
void Input::InjectMouseButtonUp(int button) {
    if (ValidButton(button)) Push({Injected::MouseUp, button, {}});
}
// With an empty queue and no button held, move and press land in one frame and the release in the
// next.
void Input::InjectClick(Vector2 position) {
    InjectMousePosition(position);
    InjectMouseButtonDown(0);
    InjectMouseButtonUp(0);
}
void Input::InjectKeyDown(KeyCode key) { Push({Injected::KeyDown, static_cast<int>(key), {}}); }
void Input::InjectKeyUp(KeyCode key) { Push({Injected::KeyUp, static_cast<int>(key), {}}); }
// The release waits a frame behind the press, so GetKey is true for one whole frame.
void Input::InjectKeyPress(KeyCode key) {
    InjectKeyDown(key);
    InjectKeyUp(key);
}

}  // namespace Engine
