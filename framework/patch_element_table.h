// A manifest's packages by exact name, kept in manifest order (the patch system walks them in that order).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/patch_element.h"

namespace GameFramework {

class PatchElementTable {
public:
    using const_iterator = std::vector<PatchElement>::const_iterator;

    const_iterator begin() const { return elements_.begin(); }
    const_iterator end() const { return elements_.end(); }
    std::size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }

    // Exact, case-sensitive name comparison; null when absent.
    const PatchElement* Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }

    // Appends the element; false, and nothing added, when its name is already present.
    bool Add(PatchElement element);
    void Reserve(std::size_t count);

private:
    // Open addressing over element indices (index + 1; 0 is a free slot), so copies and moves stay valid.
    std::size_t SlotOf(std::string_view name) const;
    void Rehash(std::size_t slotCount);

    std::vector<PatchElement> elements_;
    std::vector<std::uint32_t> slots_;
};

}  // namespace GameFramework
