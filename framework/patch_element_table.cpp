// Lookup of a manifest's packages: a power-of-two slot table with linear probing, kept under half full.
#include "framework/patch_element_table.h"

#include <cstring>

namespace GameFramework {

// Eight bytes at a time with a multiply-xorshift mix: names are short and the table only needs spread.
std::uint32_t PatchElementTable::Hash(std::string_view name) {
    const char* p = name.data();
    std::size_t n = name.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    // The tail: the last eight bytes again when the name is that long (no variable-length copy), else
    // bytewise.
    std::uint64_t w = 0;
    if (name.size() >= 8)
        std::memcpy(&w, name.data() + name.size() - 8, 8);
    else
        for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    h = (h ^ w) * 0x94D049BB133111EBull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

PatchElementView PatchElementTable::At(std::size_t index) const {
    const Entry& e = entries_[index];
    const std::string_view text(text_);
    PatchElementView view;
    view.EName = text.substr(e.offset, e.nameLength);
    view.ObfuscatorName = text.substr(e.offset + e.nameLength + 1, e.fileLength);
    view.MD5 = text.substr(e.offset + e.nameLength + 1 + e.fileLength + 1, e.md5Length);
    view.Size = e.size;
    view.Version = e.version;
    return view;
}

std::size_t PatchElementTable::SlotFor(std::string_view name, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    while (slots_[slot].index != 0 &&
           (slots_[slot].hash != hash || NameOf(entries_[slots_[slot].index - 1]) != name))
        slot = (slot + 1) & mask;
    return slot;
}

std::size_t PatchElementTable::FindIndex(std::string_view name) const {
    if (slots_.empty()) return kNone;
    const std::uint32_t index = slots_[SlotFor(name, Hash(name))].index;
    return index == 0 ? kNone : index - 1;
}

std::optional<PatchElementView> PatchElementTable::Find(std::string_view name) const {
    const std::size_t index = FindIndex(name);
    if (index == kNone) return std::nullopt;
    return At(index);
}

void PatchElementTable::Rehash(std::size_t slotCount) {
    slots_.assign(slotCount, Slot{0, 0});
    const std::size_t mask = slotCount - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t slot = entries_[i].hash & mask;
        while (slots_[slot].index != 0) slot = (slot + 1) & mask;
        slots_[slot] = Slot{static_cast<std::uint32_t>(i + 1), entries_[i].hash};
    }
}

void PatchElementTable::Reserve(std::size_t entries) {
    entries_.reserve(entries);
    std::size_t slotCount = 16;
    while (slotCount < entries * 2) slotCount *= 2;
    if (slotCount > slots_.size()) Rehash(slotCount);
}

bool PatchElementTable::Add(Entry entry) {
    if ((entries_.size() + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 16 : slots_.size() * 2);
    const std::size_t slot = SlotFor(NameOf(entry), entry.hash);
    if (slots_[slot].index != 0) return false;
    entries_.push_back(entry);
    slots_[slot] = Slot{static_cast<std::uint32_t>(entries_.size()), entry.hash};
    return true;
}

}  // namespace GameFramework
