// A manifest's packages by exact name, in manifest order (the patch system walks them in that order).
// The table owns the manifest's text; an entry is a few offsets into it, so a parse allocates nothing per
// entry and copies and moves of the table stay valid.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/patch_element.h"

namespace GameFramework {

class PatchElementTable {
public:
    // Where one entry's fields lie in the text (name, file name and digest follow each other, "|" between).
    struct Entry {
        std::uint32_t offset;
        std::uint32_t nameLength;
        std::uint32_t fileLength;
        std::uint32_t md5Length;
        std::uint64_t size;
        std::int32_t version;
        std::uint32_t hash;
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PatchElementView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = PatchElementView;

        const_iterator() = default;
        PatchElementView operator*() const { return table_->At(index_); }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++index_;
            return old;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.index_ == b.index_;
        }

    private:
        friend class PatchElementTable;
        const_iterator(const PatchElementTable* table, std::size_t index) : table_(table), index_(index) {}
        const PatchElementTable* table_ = nullptr;
        std::size_t index_ = 0;
    };

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, entries_.size()}; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    PatchElementView operator[](std::size_t index) const { return At(index); }

    // Exact, case-sensitive name comparison.
    std::optional<PatchElementView> Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return FindIndex(name) != kNone; }

private:
    friend class PatchManifestParser;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // Open addressing: a slot holds an entry's index + 1 (0 is free) and its hash, so a probe only reads
    // the text when the hashes agree.
    struct Slot {
        std::uint32_t index;
        std::uint32_t hash;
    };

    PatchElementView At(std::size_t index) const;
    std::string_view NameOf(const Entry& e) const {
        return std::string_view(text_).substr(e.offset, e.nameLength);
    }
    static std::uint32_t Hash(std::string_view name);
    std::size_t FindIndex(std::string_view name) const;
    std::size_t SlotFor(std::string_view name, std::uint32_t hash) const;
    void Rehash(std::size_t slotCount);
    void Reserve(std::size_t entries);
    // Starts fetching the slot a name of that hash goes to, ahead of its Add.
    void Prefetch(std::uint32_t hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
    }
    // Appends the entry; false, and nothing added, when its name is already present.
    bool Add(Entry entry);

    std::string text_;
    std::vector<Entry> entries_;
    std::vector<Slot> slots_;
};

}  // namespace GameFramework
