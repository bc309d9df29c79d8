// A multicast event of the framework: handlers run in the order added, each subscription has a token to
// remove it, and delivery follows engine/core/listener_list.h, so handlers may subscribe, unsubscribe or
// start new work.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/listener_list.h"
#include "engine/core/object.h"
#include "framework/log/c_log.h"

namespace GameFramework {

// The message for what an event's handler threw (what: the exception's text, or null).
inline void LogHandlerThrew(const char* event, const char* what) {
    CLog::Error(std::string(event) + (what ? std::string(" handler threw: ") + what
                                           : std::string(" handler threw an unknown exception")));
}

// Runs one handler; what it throws is logged, so the code that raised the event stays consistent.
inline void InvokeGuarded(const char* what, const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        LogHandlerThrew(what, e.what());
    } catch (...) {
        LogHandlerThrew(what, nullptr);
    }
}

template <class TArgs>
class GameFrameworkEvent {
public:
    using Function = std::function<void(Engine::Object* sender, const TArgs& e)>;
    using Token = std::uint64_t;

    // alive, when given, is asked before each call; a handler whose owner is gone is skipped.
    Token Add(Function handler, std::function<bool()> alive = {}) {
        m_Entries.Add(Entry{++m_LastToken, std::move(handler), std::move(alive)});
        return m_LastToken;
    }
    // Also stops a delivery in progress from calling it.
    bool Remove(Token token) {
        return m_Entries.RemoveFirst([token](const Entry& entry) { return entry.token == token; });
    }
    void Clear() { m_Entries.Clear(); }
    bool Empty() const { return m_Entries.empty(); }
    int Count() const { return static_cast<int>(m_Entries.size()); }

    void Raise(Engine::Object* sender, const TArgs& e) const {
        m_Entries.Deliver(
            [&](const Entry& entry) {
                if (!entry.alive || entry.alive()) entry.handler(sender, e);
            },
            [](const char* what) { LogHandlerThrew(TArgs::kEventName, what); });
    }

private:
    struct Entry {
        Token token;
        Function handler;
        std::function<bool()> alive;
    };
    Engine::ListenerList<Entry> m_Entries;
    Token m_LastToken = 0;
};

}  // namespace GameFramework
