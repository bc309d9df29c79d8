// A multicast event of the patch manager: handlers (sender, arguments) with an identity, so that a caller
// can remove and add its handler to have it attached once, called in subscription order over a snapshot.
#pragma once
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/event_handler.h"
#include "framework/log/c_log.h"

namespace CommonGameModule::Patch {

class PatchManager;

template <class TArgs>
class PatchEvent {
public:
    using Handler = GameFramework::Handler<std::shared_ptr<PatchManager>, TArgs>;

    void Add(Handler handler) {
        if (handler) m_Handlers.push_back(std::move(handler));
    }
    // Removes the last registration of the handler; an unknown one changes nothing.
    void Remove(const Handler& handler) {
        for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it) {
            if (*it == handler) {
                m_Handlers.erase(std::next(it).base());
                return;
            }
        }
    }
    bool Empty() const { return m_Handlers.empty(); }
    int Count() const { return static_cast<int>(m_Handlers.size()); }

    // A handler that throws is logged and the others are still called: one handler's fault never stops
    // the run that raised the event. A handler whose owner is gone is skipped.
    void Raise(const std::shared_ptr<PatchManager>& sender, const TArgs& e) const {
        const std::vector<Handler> snapshot = m_Handlers;
        for (const auto& handler : snapshot) {
            if (!handler.Alive()) continue;
            try {
                handler(sender, e);
            } catch (const std::exception& error) {
                GameFramework::CLog::Error(std::string(TArgs::kEventName) +
                                           " handler threw: " + error.what());
            } catch (...) {
                GameFramework::CLog::Error(std::string(TArgs::kEventName) +
                                           " handler threw an unknown exception");
            }
        }
    }

private:
    std::vector<Handler> m_Handlers;
};

}  // namespace CommonGameModule::Patch
