// Delivery of an event to the handlers on an object, or on the nearest object up the hierarchy that has one.
#pragma once
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace Engine::ExecuteEvents {

// Active, enabled components of the object that implement T.
template <class T>
bool CanHandleEvent(const GameObject* go) {
    if (!go) return false;
    for (auto& c : go->components())
        if (dynamic_cast<T*>(c.get()) && c->isActiveAndEnabled()) return true;
    return false;
}

// The object itself or its nearest ancestor that can handle T; null when none can.
template <class T>
GameObject* GetEventHandler(GameObject* root) {
    for (Transform* t = root ? root->transform() : nullptr; t; t = t->parent())
        if (CanHandleEvent<T>(t->gameObject())) return t->gameObject();
    return nullptr;
}

// Calls call(handler) on each active, enabled T of the object; an exception is logged and the rest still run.
template <class T, class F>
bool Execute(GameObject* target, const char* what, F&& call) {
    if (!target) return false;
    auto keep = target->shared_from_this();
    auto components = target->components();  // handlers may add, remove or destroy
    bool handled = false;
    for (auto& c : components) {
        auto* handler = dynamic_cast<T*>(c.get());
        if (!handler || c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
        World::Guard(c.get(), what, [&] { call(*handler); });
        handled = true;
    }
    return handled;
}

// Executes on the nearest handler up from root; returns the object that handled it, or null.
template <class T, class F>
GameObject* ExecuteHierarchy(GameObject* root, const char* what, F&& call) {
    GameObject* target = GetEventHandler<T>(root);
    if (target) Execute<T>(target, what, std::forward<F>(call));
    return target;
}

}  // namespace Engine::ExecuteEvents
