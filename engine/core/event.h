// A multicast event with subscription tokens; listeners may belong to an object and are skipped once it is
// gone.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace Engine {

// Invoke calls a snapshot of the listeners, so listeners may add or remove listeners, or destroy the event's
// owner, while it runs; a listener removed during the call is still called this once.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token AddListener(Handler handler) { return Add(Ref<const Object>(), std::move(handler), false); }
    // The listener is skipped (and dropped) once owner is destroyed.
    Token AddListener(const Object* owner, Handler handler) {
        return Add(Ref<const Object>(owner), std::move(handler), true);
    }
    void RemoveListener(Token token) {
        std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
    }
    void RemoveAllListeners() { entries_.clear(); }
    int listenerCount() const { return static_cast<int>(entries_.size()); }

    void Invoke(Args... args) {
        std::erase_if(entries_, [](const Entry& e) { return e.owned && !e.owner; });
        const std::vector<Entry> snapshot = entries_;  // nothing below touches this event again
        for (const auto& e : snapshot)
            if (!e.owned || e.owner) e.handler(args...);
    }

private:
    struct Entry {
        Token token;
        Ref<const Object> owner;
        bool owned;
        Handler handler;
    };
    Token Add(Ref<const Object> owner, Handler handler, bool owned) {
        const Token token = ++next_;
        entries_.push_back({token, std::move(owner), owned, std::move(handler)});
        return token;
    }
    std::vector<Entry> entries_;
    Token next_ = 0;
};

}  // namespace Engine
