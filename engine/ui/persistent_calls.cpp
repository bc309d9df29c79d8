// Reading the listeners package JSON sets and sending their messages.
#include "engine/ui/persistent_calls.h"

#include "engine/core/component_registry.h"
#include "engine/core/log.h"

namespace Engine {

// Turns JSON listener entries into calls and later delivers each as a message to its target
// object. Parsing resolves the target once; Invoke looks it up through the weak reference at each
// raise, so a destroyed target is skipped silently, while a living one that does not take the
// message is logged.
void PersistentCall::Invoke(const Component& owner) const {
    GameObject* object = target.Get();
    if (!object) return;
    if (!object->SendMessage(method, argument))
        Debug::LogWarning(ComponentRegistry::NameOf(owner) + ": no component of '" + object->name() +
                          "' takes the message '" + method + "'");
}

bool ParsePersistentCalls(const nlohmann::json& value, const FieldContext& context,
                          std::vector<PersistentCall>& out, std::string& error) {
    if (!value.is_array()) return detail::Fail(error, "expected an array of {\"target\", \"method\"} calls");
    // Collected apart and moved out at the end, so a bad entry leaves out untouched; success
    // replaces its old contents.
    std::vector<PersistentCall> calls;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const nlohmann::json& entry = value[i];
        // Counts from zero: "call 1" is the second entry.
        const std::string at = "call " + std::to_string(i) + ": ";
        if (!entry.is_object()) return detail::Fail(error, at + "not an object");
        PersistentCall call;
        auto method = entry.find("method");
        if (method == entry.end() || !method->is_string() || method->get_ref<const std::string&>().empty())
            return detail::Fail(error, at + "\"method\" must be a method name");
        call.method = method->get<std::string>();
        if (auto argument = entry.find("argument"); argument != entry.end()) {
            if (!argument->is_string()) return detail::Fail(error, at + "\"argument\" must be a string");
            call.argument = argument->get<std::string>();
        }
        auto target = entry.find("target");
        if (target == entry.end()) return detail::Fail(error, at + "\"target\" is missing");
        // A target can parse and still be null; error is then empty and the general message is
        // used.
        if (!FieldParser<Ref<GameObject>>::Parse(*target, call.target, context, error) || !call.target)
            return detail::Fail(error, at + (error.empty() ? "\"target\" must be an object path" : error));
        calls.push_back(std::move(call));
    }
    out = std::move(calls);
    return true;
}

}  // namespace Engine
