// A process-wide list of live components of one kind (enabled cameras, canvases, raycasters), in enable
// order.
#pragma once
#include <algorithm>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/statics.h"

namespace Engine {

// Held through weak handles, so a component destroyed without leaving the list is skipped; cleared with the
// process statics.
template <class T>
class ComponentList {
public:
    static void Add(T* c) {
        Remove(c);
        Items().push_back(c);
    }
    static void Remove(const T* c) {
        auto& items = Items();
        items.erase(
            std::remove_if(items.begin(), items.end(), [c](const Ref<T>& r) { return r.Identity() == c; }),
            items.end());
    }
    // Weak handles to the live members in the order they were added, for loops whose calls may destroy some.
    static std::vector<Ref<T>> Snapshot() {
        std::vector<Ref<T>> out;
        for (auto& r : Items())
            if (r) out.push_back(r);
        return out;
    }
    // The live members, in the order they were added, for loops that call nothing that may destroy.
    static std::vector<T*> Live() {
        std::vector<T*> out;
        for (auto& r : Items())
            if (r) out.push_back(r.Get());
        return out;
    }

private:
    static std::vector<Ref<T>>& Items() {
        static std::vector<Ref<T>> items;
        static const bool reset = Statics::OnReset([] { Items().clear(); }, Statics::Layer::Engine);
        (void)reset;
        return items;
    }
};

}  // namespace Engine
