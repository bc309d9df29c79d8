// Lookup of a manifest's packages: a power-of-two slot table with linear probing, kept under half full.
#include "framework/patch_element_table.h"

#include <functional>

namespace GameFramework {

std::size_t PatchElementTable::SlotOf(std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = std::hash<std::string_view>{}(name)&mask;
    while (slots_[slot] != 0 && elements_[slots_[slot] - 1].EName != name) slot = (slot + 1) & mask;
    return slot;
}

const PatchElement* PatchElementTable::Find(std::string_view name) const {
    if (slots_.empty()) return nullptr;
    const std::uint32_t index = slots_[SlotOf(name)];
    return index == 0 ? nullptr : &elements_[index - 1];
}

void PatchElementTable::Rehash(std::size_t slotCount) {
    slots_.assign(slotCount, 0);
    for (std::size_t i = 0; i < elements_.size(); ++i)
        slots_[SlotOf(elements_[i].EName)] = static_cast<std::uint32_t>(i + 1);
}

void PatchElementTable::Reserve(std::size_t count) {
    elements_.reserve(count);
    std::size_t slotCount = 16;
    while (slotCount < count * 2) slotCount *= 2;
    if (slotCount > slots_.size()) Rehash(slotCount);
}

bool PatchElementTable::Add(PatchElement element) {
    if ((elements_.size() + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 16 : slots_.size() * 2);
    const std::size_t slot = SlotOf(element.EName);
    if (slots_[slot] != 0) return false;
    elements_.push_back(std::move(element));
    slots_[slot] = static_cast<std::uint32_t>(elements_.size());
    return true;
}

}  // namespace GameFramework
