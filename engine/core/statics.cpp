// Registry of resets for process-wide statics, run by layer.
#include "engine/core/statics.h"

#include <algorithm>

namespace Engine::Statics {

void ResetList::Add(std::function<void()> reset, Layer layer) {
    entries_.push_back({layer, added_++, std::move(reset)});
}

void ResetList::RunAll() {
    // Sorted on each run: registration happens at static initialisation, in link order, so the list as
    // added says nothing about the layers.
    std::vector<const Entry*> order;
    order.reserve(entries_.size());
    for (const auto& entry : entries_) order.push_back(&entry);
    std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) {
        if (a->layer != b->layer) return a->layer > b->layer;
        return a->order > b->order;
    });
    // Copies, so a reset that registers another cannot move the entries under this walk.
    std::vector<std::function<void()>> resets;
    resets.reserve(order.size());
    for (const Entry* entry : order) resets.push_back(entry->reset);
    for (auto& reset : resets) reset();
}

namespace {
ResetList& Resets() {
    static ResetList resets;
    return resets;
}
}  // namespace

bool OnReset(std::function<void()> reset, Layer layer) {
    Resets().Add(std::move(reset), layer);
    return true;
}

void ResetAll() { Resets().RunAll(); }

}  // namespace Engine::Statics
