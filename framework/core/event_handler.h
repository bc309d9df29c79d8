// A handler with an identity (object and method), so it can be removed again, and a liveness test,
// so a handler whose object is gone is skipped instead of called.
#pragma once
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/object.h"

namespace GameFramework {

template <class... Args>
class Handler {
public:
    using Function = std::function<void(const Args&...)>;

    Handler() = default;
    // A method of an object; a world object or a shared object is tracked weakly.
    template <class C>
    Handler(C* object, void (C::*method)(const Args&...)) : owner_(object) {
        static_assert(sizeof(method) <= sizeof(key_), "method pointer too large");
        std::memcpy(key_, &method, sizeof(method));
        fn_ = [object, method](const Args&... a) { (object->*method)(a...); };
        if constexpr (std::is_base_of_v<Engine::Object, C>) {
            std::weak_ptr<const Engine::Object> weak = object->weak_from_this();
            const Engine::Object* raw = object;
            alive_ = [weak, raw] { return !weak.expired() && !raw->IsDestroyed(); };
        } else if constexpr (requires { object->weak_from_this(); }) {
            auto weak = object->weak_from_this();
            if (!weak.expired()) alive_ = [weak] { return !weak.expired(); };
        }
    }
    // A free function.
    Handler(void (*fn)(const Args&...)) : owner_(nullptr), fn_(fn) {  // NOLINT: implicit on purpose
        std::memcpy(key_, &fn, sizeof(fn));
    }
    // A callable with an explicit identity (owner and a key naming the method); alive may be empty.
    Handler(const void* owner, const std::string& key, Function fn, std::function<bool()> alive = {})
        : owner_(owner), fn_(std::move(fn)), alive_(std::move(alive)) {
        std::hash<std::string> h;
        const size_t v = h(key);
        std::memcpy(key_, &v, sizeof(v));
    }

    explicit operator bool() const { return static_cast<bool>(fn_); }
    bool Alive() const { return !alive_ || alive_(); }
    void operator()(const Args&... a) const { fn_(a...); }
    friend bool operator==(const Handler& a, const Handler& b) {
        return a.owner_ == b.owner_ && std::memcmp(a.key_, b.key_, sizeof(a.key_)) == 0;
    }

private:
    const void* owner_ = nullptr;
    unsigned char key_[2 * sizeof(void*)] = {};
    Function fn_;
    std::function<bool()> alive_;
};

// Removes the last registration of handler from table[key] (a map of handler lists), dropping an emptied
// list.
template <class Table, class Key, class H>
void RemoveLastRegistration(Table& table, const Key& key, const H& handler) {
    auto it = table.find(key);
    if (it == table.end()) return;
    auto& list = it->second;
    for (auto h = list.rbegin(); h != list.rend(); ++h) {
        if (*h == handler) {
            list.erase(std::next(h).base());
            break;
        }
    }
    if (list.empty()) table.erase(it);
}

}  // namespace GameFramework
