// A multicast event with subscription tokens; listeners may belong to an object and are skipped once it is
// gone.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/listener_list.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace Engine {

// Invoke delivers as every event of the system does (engine/core/listener_list.h): listeners may add or
// remove listeners, or destroy the event's owner, while it runs; a listener removed before its turn is not
// called, and one that throws is logged without stopping the others.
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
        entries_.RemoveAll([token](const Entry& e) { return e.token == token; });
    }
    void RemoveAllListeners() { entries_.Clear(); }
    int listenerCount() const { return static_cast<int>(entries_.size()); }

    void Invoke(Args... args) {
        entries_.RemoveAll([](const Entry& e) { return e.owned && !e.owner; });
        entries_.Deliver(
            [&](const Entry& e) {
                if (!e.owned || e.owner) e.handler(args...);
            },
            [](const char* what) {
                Debug::LogError(std::string("An event listener threw: ") +
                                (what ? what : "an unknown exception"));
            });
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
        entries_.Add({token, std::move(owner), owned, std::move(handler)});
        return token;
    }
    ListenerList<Entry> entries_;
    Token next_ = 0;
};

}  // namespace Engine
