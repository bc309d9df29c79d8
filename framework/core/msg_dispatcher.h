// Events by name: listeners register handlers under a message name; a send calls them at once, in order.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "framework/core/event_handler.h"
#include "framework/core/msg_args.h"

namespace GameFramework {

class MsgDispatcher {
public:
    using EventHandler = Handler<MsgArgs>;

    static void AddEventListener(const std::string& name, EventHandler handler);
    // Removes the last registration of the handler; unknown names and handlers change nothing.
    static void RemoveEventListener(const std::string& name, const EventHandler& handler);
    // Calls the handlers with an absent list.
    static void SendMessage(const std::string& name);
    static void SendMessage(const std::string& name, const MsgArgs& values);
    template <class... T>
    static void Send(const std::string& name, T&&... values) {
        if (HasEventListener(name)) SendMessage(name, MsgArgs::Of(std::forward<T>(values)...));
    }
    // Calls the handlers with the values followed by the name.
    static void SendMessageGetKey(const std::string& name, const MsgArgs& values);
    static bool HasEventListener(const std::string& name);
    static void ClearEvent();
};

}  // namespace GameFramework
