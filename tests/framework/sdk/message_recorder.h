// Records the dispatcher messages a test listens to: each send's name and argument list, in order.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "framework/core/msg_dispatcher.h"

namespace TestSupport {

class MessageRecorder {
public:
    void Listen(const std::string& name) {
        GameFramework::MsgDispatcher::AddEventListener(
            name, GameFramework::MsgDispatcher::EventHandler(
                      this, name,
                      [this, name](const GameFramework::MsgArgs& args) { sent.emplace_back(name, args); }));
    }
    // The sends of one message, in order.
    std::vector<GameFramework::MsgArgs> Of(const std::string& name) const {
        std::vector<GameFramework::MsgArgs> out;
        for (const auto& [n, args] : sent)
            if (n == name) out.push_back(args);
        return out;
    }
    int Count(const std::string& name) const { return static_cast<int>(Of(name).size()); }

    std::vector<std::pair<std::string, GameFramework::MsgArgs>> sent;
};

}  // namespace TestSupport
