// Listeners bound in data.
#include "engine/ui/persistent_calls.h"

#include "engine/core/log.h"

namespace Engine {

bool ParsePersistentCalls(const nlohmann::json& value, const FieldContext& context,
                          std::vector<PersistentCall>& calls, std::string& error) {
    if (!value.is_array()) return detail::Fail(error, "expected an array of {\"target\", \"method\"} calls");
    std::vector<PersistentCall> read;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const nlohmann::json& entry = value[i];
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
        if (!FieldParser<Ref<GameObject>>::Parse(*target, call.target, context, error) || !call.target)
            return detail::Fail(error, at + (error.empty() ? "\"target\" must be an object path" : error));
        read.push_back(std::move(call));
    }
    calls.insert(calls.end(), read.begin(), read.end());
    return true;
}

void AddPersistentCalls(Event<>& event, const Object* owner, const std::vector<PersistentCall>& calls,
                        std::string_view who) {
    for (const auto& call : calls)
        event.AddListener(owner, [call, prefix = std::string(who)] {
            GameObject* target = call.target.Get();
            if (!target) return;
            if (!target->SendMessage(call.method, call.argument))
                Debug::LogWarning(prefix + ": no component of '" + target->name() + "' takes the message '" +
                                  call.method + "'");
        });
}

}  // namespace Engine
