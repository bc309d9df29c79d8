// A multicast event of the patch manager: handlers (sender, arguments) with an identity, so that a caller
// can remove and add its handler to have it attached once, delivered as engine/core/listener_list.h says.
#pragma once
#include <memory>

#include "engine/core/listener_list.h"
#include "framework/core/event_handler.h"
#include "framework/core/game_framework_event.h"

namespace CommonGameModule::Patch {

class PatchManager;

template <class TArgs>
class PatchEvent {
public:
    using Handler = GameFramework::Handler<std::shared_ptr<PatchManager>, TArgs>;

    void Add(Handler handler) {
        if (handler) m_Handlers.Add(std::move(handler));
    }
    // Removes the last registration of the handler (also from a delivery in progress); an unknown one
    // changes nothing.
    void Remove(const Handler& handler) {
        m_Handlers.RemoveLast([&](const Handler& h) { return h == handler; });
    }
    bool Empty() const { return m_Handlers.empty(); }
    int Count() const { return static_cast<int>(m_Handlers.size()); }

    // A handler that throws is logged and the others are still called: one handler's fault never stops
    // the run that raised the event. A handler whose owner is gone is skipped.
    void Raise(const std::shared_ptr<PatchManager>& sender, const TArgs& e) const {
        m_Handlers.Deliver(
            [&](const Handler& handler) {
                if (handler.Alive()) handler(sender, e);
            },
            [](const char* what) { GameFramework::LogHandlerThrew(TArgs::kEventName, what); });
    }

private:
    Engine::ListenerList<Handler> m_Handlers;
};

}  // namespace CommonGameModule::Patch
