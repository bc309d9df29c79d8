// Components: enabling, lookups and routines.
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace Engine {

// Keeps a component's enabled state and its Awake, OnEnable and OnDisable hooks in step with its
// game object, and passes names and routines on to the object and the world. SetEnabled and the
// activation walk share the awoken and on-enable flags. Each flag changes before its hook runs, so
// a hook that toggles its own component finds the flags up to date and no hook runs twice. Hooks
// and message handlers run through World::Guard.
Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
    // The result is a reference, so the fallback for a component without an object must outlive
    // the call.
    static const std::string empty;
    return gameObject_ ? gameObject_->name() : empty;
}

void Component::SetName(std::string name) {
    if (gameObject_) gameObject_->SetName(std::move(name));
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !IsDestroyed() && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The new value is already stored: for an inactive object, or before Awake, Activate reads it
    // later and calls OnEnable then.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_) return;
    if (enabled && !onEnableCalled_) {
        onEnableCalled_ = true;
        World::Guard(this, "OnEnable", [this] { OnEnable(); });
    } else if (!enabled && onEnableCalled_) {
        onEnableCalled_ = false;
        World::Guard(this, "OnDisable", [this] { OnDisable(); });
    }
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // If demangling fails the raw name is used; the buffer comes from malloc, hence the free once
    // it is copied.
    std::string out = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return out;
}

void Component::ActivationAccess::Activate(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        World::Guard(&c, "Awake", [&c] { c.Awake(); });
    }
    // An Awake that switched its object off again leaves OnEnable for the next activation.
    if (c.enabled_ && !c.onEnableCalled_ && !c.IsDestroyed() && c.gameObject_ &&
        c.gameObject_->activeInHierarchy()) {
        c.onEnableCalled_ = true;
        World::Guard(&c, "OnEnable", [&c] { c.OnEnable(); });
    }
}

void Component::ActivationAccess::Deactivate(Component& c) {
    if (c.onEnableCalled_) {
        c.onEnableCalled_ = false;
        World::Guard(&c, "OnDisable", [&c] { c.OnDisable(); });
    }
    // Stopping after OnDisable also ends routines that the hook itself started.
    if (auto* w = World::TryCurrent()) w->StopRoutinesOf(&c);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    return World::Current().StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& routine) {
    if (auto* w = World::TryCurrent()) w->StopRoutine(routine);
}

void Component::StopAllCoroutines() {
    if (auto* w = World::TryCurrent()) w->StopRoutinesOf(this);
}

void Component::RegisterMessage(std::string method, std::function<void(const std::string&)> handler) {
    messages_[std::move(method)] = std::move(handler);
}

bool Component::ReceiveMessage(const std::string& method, const std::string& argument) {
    auto it = messages_.find(method);
    if (it == messages_.end()) return false;
    auto handler = it->second;  // the handler may replace itself
    // The result tells only that a handler was registered, not what it achieved.
    World::Guard(this, method.c_str(), [&] { handler(argument); });
    return true;
}

}  // namespace Engine
