// The listeners of a multicast event and the one way the system's events deliver to them: in the order
// added, over the listeners there when the delivery starts, skipping one removed before its turn, and going
// on past one that throws (the event says how that is logged).
#pragma once
#include <algorithm>
#include <cstddef>
#include <exception>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

template <class L>
class ListenerList {
public:
    void Add(L listener) { slots_.push_back(std::make_shared<Slot>(Slot{std::move(listener), false})); }
    // Removes the first (or, from the back, the last) listener that matches; false when none does.
    template <class Match>
    bool RemoveFirst(const Match& match) {
        return RemoveOne(slots_.begin(), slots_.end(), match);
    }
    template <class Match>
    bool RemoveLast(const Match& match) {
        return RemoveOne(slots_.rbegin(), slots_.rend(), match);
    }
    template <class Match>
    void RemoveAll(const Match& match) {
        std::erase_if(slots_, [&](const std::shared_ptr<Slot>& slot) {
            if (!match(slot->listener)) return false;
            slot->removed = true;
            return true;
        });
    }
    void Clear() {
        for (auto& slot : slots_) slot->removed = true;
        slots_.clear();
    }
    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }

    // call(listener) for each listener in turn; a listener added meanwhile is first called by the next
    // delivery. onThrow(what) gets the text of what a listener threw (null for a non-standard exception).
    template <class Call, class OnThrow>
    void Deliver(const Call& call, const OnThrow& onThrow) const {
        const std::vector<std::shared_ptr<Slot>> snapshot = slots_;
        for (const auto& slot : snapshot) {
            if (slot->removed) continue;
            try {
                call(slot->listener);
            } catch (const std::exception& e) {
                onThrow(e.what());
            } catch (...) {
                onThrow(nullptr);
            }
        }
    }

private:
    struct Slot {
        L listener;
        bool removed;
    };
    template <class It, class Match>
    bool RemoveOne(It begin, It end, const Match& match) {
        auto it = std::find_if(begin, end,
                               [&](const std::shared_ptr<Slot>& slot) { return match(slot->listener); });
        if (it == end) return false;
        (*it)->removed = true;
        if constexpr (std::is_same_v<It, typename std::vector<std::shared_ptr<Slot>>::iterator>)
            slots_.erase(it);
        else
            slots_.erase(std::next(it).base());
        return true;
    }

    std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace Engine
