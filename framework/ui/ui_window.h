// A window that the UI module keeps open: its name, its scene object and the hook it runs when it closes.
#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace GameFramework {

class UIWindow {
public:
    UIWindow(std::string windowName, Engine::GameObject* object)
        : WindowName(std::move(windowName)), gameObject(object) {}
    virtual ~UIWindow() = default;

    std::string WindowName;
    Engine::Ref<Engine::GameObject> gameObject;

    // Runs when the window closes, before its object is destroyed.
    virtual void OnClose() {}
};

}  // namespace GameFramework
