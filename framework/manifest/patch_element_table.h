// A manifest's packages by exact name, in manifest order (the patch system walks them in that order).
// The table keeps the manifest's text; an entry is a few offsets into it, so a parse allocates nothing per
// entry, and copies of the table share the text and stay valid.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/manifest/manifest_text.h"
#include "framework/manifest/patch_element.h"
#include "framework/manifest/populated_allocator.h"

namespace GameFramework {

class PatchElementTable {
public:
    // Where one entry's fields lie in the text (name, file name and digest follow each other, "|" between),
    // packed into sixteen bytes because a large manifest's table is new memory the parse must fill. A
    // length or size too large for its field holds the field's largest value and is read from the text.
    struct Entry {
        std::uint32_t offset;
        std::int32_t version;
        std::uint32_t size;
        std::uint16_t nameLength;
        std::uint8_t fileLength;
        std::uint8_t md5Length;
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
    // Open addressing over buckets of one cache line: eight hashes and the matching entry indices + 1
    // (0 is free). A bucket fills from its first slot, so a probe stops at the first bucket with a free slot,
    // and only a hash match reads the text.
    static constexpr std::size_t kBucketSlots = 8;
    struct alignas(64) Bucket {
        std::uint32_t hash[kBucketSlots];
        std::uint32_t index[kBucketSlots];
    };

    static constexpr std::uint32_t kLongSize = UINT32_MAX;
    static constexpr std::uint16_t kLongName = UINT16_MAX;
    static constexpr std::uint8_t kLongField = UINT8_MAX;

    // Appends the entry of the line at `offset`: its first three "|" and the size and version read from it.
    void Append(std::size_t offset, std::size_t nameEnd, std::size_t fileEnd, std::size_t md5End,
                std::uint64_t size, std::int32_t version);
    PatchElementView At(std::size_t index) const;
    PatchElementView LongAt(const Entry& e) const;
    static std::string_view NameOf(const Entry& e, std::string_view text) {
        if (e.nameLength != kLongName) return text.substr(e.offset, e.nameLength);
        return text.substr(e.offset, text.find('|', e.offset) - e.offset);
    }
    static std::uint32_t Hash(std::string_view name);
    std::size_t FindIndex(std::string_view name) const;
    std::size_t Home(std::uint32_t hash) const {
        return static_cast<std::size_t>((std::uint64_t{hash} * buckets_.size()) >> 32);
    }
    // The entry of that name, or kNone.
    std::size_t Lookup(std::string_view name, std::uint32_t hash, std::string_view text) const;
    // Indexes the entries not indexed yet, which lie in `text`; stops at the first whose name is already
    // present and returns its position (it stays unindexed), else kNone.
    std::size_t IndexNew(std::string_view text);

    ManifestText text_;
    std::vector<Entry, PopulatedAllocator<Entry>> entries_;
    std::vector<Bucket, PopulatedAllocator<Bucket>> buckets_;
    std::size_t indexed_ = 0;
};

}  // namespace GameFramework
