// Listeners that package JSON sets on a component's event field:
// [{"target": "Path", "method": "OnClickQuit", "argument": "..."}]. Each raise sends the method with its
// fixed argument to the target object (GameObject::SendMessage) while that object lives.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/field_parser.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace Engine {

struct PersistentCall {
    Ref<GameObject> target;
    std::string method;
    std::string argument;

    // Sends the method to the target; a target none of whose components takes it gets a warning naming
    // owner's type.
    void Invoke(const Component& owner) const;
};

// The calls of a JSON array; false with the reason in error (nothing parsed is kept then).
bool ParsePersistentCalls(const nlohmann::json& value, const FieldContext& context,
                          std::vector<PersistentCall>& out, std::string& error);

// A field setter (ComponentRegistry::Fields::Custom) for an event member: the data's calls become listeners
// owned by the component, added after any listeners it has. The event's own arguments are not passed on.
template <class T, class C, class... Args>
auto PersistentCallsSetter(Event<Args...> C::*event) {
    static_assert(std::is_base_of_v<C, T> && std::is_base_of_v<Component, T>);
    return [event](T& target, const nlohmann::json& value, const FieldContext& context, std::string& error) {
        std::vector<PersistentCall> calls;
        if (!ParsePersistentCalls(value, context, calls, error)) return false;
        const Component* owner = &target;
        for (auto& call : calls)
            (target.*event).AddListener(owner, [owner, call](Args...) { call.Invoke(*owner); });
        return true;
    };
}

}  // namespace Engine
