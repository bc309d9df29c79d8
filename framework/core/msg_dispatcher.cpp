// The message table and its delivery.
#include "framework/core/msg_dispatcher.h"

#include "engine/core/statics.h"

namespace GameFramework {
namespace {
using Table = std::map<std::string, std::vector<MsgDispatcher::EventHandler>>;
// The table is local to the function so that it exists before its first use, even when a static
// initialiser in another source file registers a listener.
Table& Handlers() {
    static Table table;
    return table;
}
const bool kReset = Engine::Statics::OnReset([] { Handlers().clear(); }, Engine::Statics::Layer::Framework);
}  // namespace

void MsgDispatcher::AddEventListener(const std::string& name, EventHandler handler) {
    if (!handler) return;
    Handlers()[name].push_back(std::move(handler));
}

void MsgDispatcher::RemoveEventListener(const std::string& name, const EventHandler& handler) {
    RemoveLastRegistration(Handlers(), name, handler);
}

void MsgDispatcher::SendMessage(const std::string& name) { SendMessage(name, MsgArgs()); }

void MsgDispatcher::SendMessage(const std::string& name, const MsgArgs& values) {
    auto& table = Handlers();
    auto it = table.find(name);
    if (it == table.end()) return;
    // Changes made by handlers apply to the next message, not to this delivery.
    const std::vector<EventHandler> snapshot = it->second;
    // Looping over the copy also keeps the iteration valid when a handler adds a listener under
    // the same name, which may reallocate the stored vector, or calls ClearEvent, which destroys
    // it.
    for (auto& handler : snapshot)
        if (handler.Alive()) handler(values);
}

void MsgDispatcher::SendMessageGetKey(const std::string& name, const MsgArgs& values) {
    if (!HasEventListener(name)) return;
    // The list is copied because a MsgArgs shares its values as const. An absent list becomes an
    // empty one, so the name then arrives alone at index 0; after two values it is at index 2.
    std::vector<std::any> list = values.values() ? *values.values() : std::vector<std::any>{};
    list.emplace_back(name);
    SendMessage(name, MsgArgs(std::move(list)));
}

bool MsgDispatcher::HasEventListener(const std::string& name) { return Handlers().count(name) > 0; }

void MsgDispatcher::ClearEvent() { Handlers().clear(); }

}  // namespace GameFramework
