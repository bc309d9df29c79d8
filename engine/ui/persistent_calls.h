// Listeners that data binds to a component's event: [{"target": path, "method": name, "argument": text}];
// each raise sends the method, with the argument, to the target object (GameObject::SendMessage).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/field_parser.h"

namespace Engine {

struct PersistentCall {
    Ref<GameObject> target;
    std::string method, argument;
};

// Reads the list; false with the reason in error (nothing read then).
bool ParsePersistentCalls(const nlohmann::json& value, const FieldContext& context,
                          std::vector<PersistentCall>& calls, std::string& error);
// Adds one listener per call, owned by owner; a raise while the target lives sends the message, and a target
// whose components take no such message logs a warning that begins with who.
void AddPersistentCalls(Event<>& event, const Object* owner, const std::vector<PersistentCall>& calls,
                        std::string_view who);

}  // namespace Engine
