// A multicast event of the framework: handlers run in the order added, each subscription has a token to
// remove it, and delivery works on a snapshot so handlers may subscribe, unsubscribe or start new work.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "framework/log/c_log.h"

namespace GameFramework {

// Runs one handler; what it throws is logged, so the code that raised the event stays consistent.
inline void InvokeGuarded(const char* what, const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        CLog::Error(what, " handler threw: ", std::string(e.what()));
    } catch (...) {
        CLog::Error(what, " handler threw an unknown exception");
    }
}

template <class TArgs>
class GameFrameworkEvent {
public:
    using Function = std::function<void(Engine::Object* sender, const TArgs& e)>;
    using Token = std::uint64_t;

    // alive, when given, is asked before each call; a handler whose owner is gone is skipped.
    Token Add(Function handler, std::function<bool()> alive = {}) {
        auto entry =
            std::make_shared<Entry>(Entry{++m_LastToken, std::move(handler), std::move(alive), false});
        m_Entries.push_back(entry);
        return entry->token;
    }
    // Also stops a delivery in progress from calling it.
    bool Remove(Token token) {
        for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
            if ((*it)->token != token) continue;
            (*it)->removed = true;
            m_Entries.erase(it);
            return true;
        }
        return false;
    }
    void Clear() {
        for (auto& entry : m_Entries) entry->removed = true;
        m_Entries.clear();
    }
    bool Empty() const { return m_Entries.empty(); }
    int Count() const { return static_cast<int>(m_Entries.size()); }

    void Raise(Engine::Object* sender, const TArgs& e) const {
        const std::vector<std::shared_ptr<Entry>> snapshot = m_Entries;
        for (const auto& entry : snapshot) {
            if (entry->removed || (entry->alive && !entry->alive())) continue;
            InvokeGuarded(TArgs::kEventName, [&] { entry->handler(sender, e); });
        }
    }

private:
    struct Entry {
        Token token;
        Function handler;
        std::function<bool()> alive;
        bool removed;
    };
    std::vector<std::shared_ptr<Entry>> m_Entries;
    Token m_LastToken = 0;
};

}  // namespace GameFramework
