// Queue of host callbacks.
#include "engine/device/host_messages.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"

namespace Engine {
namespace {
// Queues callbacks from the host by object name and hands them over, in the order posted, when
// DeliverPending runs. Nothing is looked up at posting time.
struct Message {
    std::string object, method, argument;
};
std::vector<Message>& Queue() {
    static std::vector<Message> q;
    return q;
}
const bool kReset = Statics::OnReset([] { Queue().clear(); }, Statics::Layer::Engine);
}  // namespace

void HostMessages::Post(std::string objectName, std::string method, std::string argument) {
    Queue().push_back({std::move(objectName), std::move(method), std::move(argument)});
}

size_t HostMessages::PendingCount() { return Queue().size(); }

void HostMessages::DeliverPending() {
    // Taking the whole queue first means that messages posted by a receiver wait for the next
    // delivery.
    auto batch = std::move(Queue());
    Queue().clear();
    for (auto& m : batch) {
        // Looked up per message, so an earlier message of the batch can create the target of a
        // later one.
        GameObject* target = GameObject::Find(m.object);
        if (!target) {
            Debug::LogError("SendMessage: object " + m.object + " not found!");
            continue;
        }
        if (!target->SendMessage(m.method, m.argument))
            Debug::LogError("SendMessage: no receiver for " + m.object + "." + m.method);
    }
}

}  // namespace Engine
