// Touches, the mouse and keys as this frame sees them; tests and the app inject events, which take effect at
// the frame's input step (after host callbacks and scene loads, before Start and Update).
#pragma once
#include <vector>

#include "engine/core/math.h"

namespace Engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = -1;
    Vector2 position{};
    Vector2 deltaPosition{};
    float deltaTime = 0;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Canceled;
};

enum class KeyCode {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Menu = 319,
    Mouse0 = 323,
    Mouse1 = 324,
    Mouse2 = 325,
};

// A frame applies at most one press, move or release per touch, mouse or key (later ones wait for the
// following frames, in order; moving the mouse while no button is held does not count), so a tap injected at
// once still begins in one frame and ends in the next. A key-down or a began touch lasts the one frame it was
// applied in.
class Input {
public:
    static int touchCount();
    // The touch at index in the order touches began; a default touch (fingerId -1) out of range.
    static Touch GetTouch(int index);
    static std::vector<Touch> touches();
    static bool touchSupported() { return true; }

    // While touches exist and this is on (the default), the mouse follows the first touch.
    static bool simulateMouseWithTouches();
    static void SetSimulateMouseWithTouches(bool on);
    static bool mousePresent() { return true; }
    static Vector3 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();

    static void InjectTouchBegan(int fingerId, Vector2 position);
    static void InjectTouchMoved(int fingerId, Vector2 position);
    static void InjectTouchEnded(int fingerId);
    static void InjectTouchCanceled(int fingerId);
    // Began, then ended on the following frame.
    static void InjectTap(Vector2 position, int fingerId = 0);
    static void InjectMousePosition(Vector2 position);
    static void InjectMouseButtonDown(int button);
    static void InjectMouseButtonUp(int button);
    // Moves the mouse there, presses the left button, releases it on the following frame.
    static void InjectClick(Vector2 position);
    static void InjectKeyDown(KeyCode key);
    static void InjectKeyUp(KeyCode key);
    // Down, then up on the following frame (the back key of a device).
    static void InjectKeyPress(KeyCode key);

    // Frame step: ends last frame's presses and releases and applies what was injected since.
    static void BeginFrame();
};

}  // namespace Engine
