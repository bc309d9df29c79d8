// Lookup of a manifest's packages: a bucketed hash table sized from the entry count once the entries are
// known, at most four-fifths full.
#include "framework/manifest/patch_element_table.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/core/integer_parse.h"

namespace GameFramework {
namespace {

std::uint64_t Load64(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

std::uint64_t Load32(const char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The high and low halves of the full product folded together: one multiply mixes sixteen bytes.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

constexpr std::uint64_t kSeed = 0xa0761d6478bd642full;
constexpr std::uint64_t kMixA = 0xe7037ed1a0b428dbull;
constexpr std::uint64_t kMixB = 0x8ebc6af09c88c6e3ull;

// A bucket's slots as bit masks: those holding `hash` and those still free.
struct Slots {
    unsigned match;
    unsigned free;
};

template <class Bucket>
Slots Probe(const Bucket& bucket, std::uint32_t hash) {
#if defined(__SSE2__)
    const __m128i h = _mm_set1_epi32(static_cast<int>(hash));
    const __m128i zero = _mm_setzero_si128();
    const auto* hashes = reinterpret_cast<const __m128i*>(bucket.hash);
    const auto* indices = reinterpret_cast<const __m128i*>(bucket.index);
    const auto bits = [](__m128i eq) { return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(eq))); };
    const unsigned match = bits(_mm_cmpeq_epi32(_mm_load_si128(hashes), h)) |
                           bits(_mm_cmpeq_epi32(_mm_load_si128(hashes + 1), h)) << 4;
    const unsigned free = bits(_mm_cmpeq_epi32(_mm_load_si128(indices), zero)) |
                          bits(_mm_cmpeq_epi32(_mm_load_si128(indices + 1), zero)) << 4;
    return {match & ~free, free};
#else
    Slots slots{0, 0};
    for (unsigned s = 0; s < std::size(bucket.hash); ++s) {
        if (bucket.index[s] == 0)
            slots.free |= 1u << s;
        else if (bucket.hash[s] == hash)
            slots.match |= 1u << s;
    }
    return slots;
#endif
}

}  // namespace

// Sixteen bytes per multiply; the tail is the last sixteen bytes again (overlapping) so no loop runs over
// single bytes.
std::uint32_t PatchElementTable::Hash(std::string_view name) {
    const char* p = name.data();
    std::size_t n = name.size();
    std::uint64_t seed = kSeed ^ n;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n <= 16) {
        if (n >= 8) {
            a = Load64(p);
            b = Load64(p + n - 8);
        } else if (n >= 4) {
            a = Load32(p);
            b = Load32(p + n - 4);
        } else if (n > 0) {
            a = (std::uint64_t{static_cast<unsigned char>(p[0])} << 16) |
                (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) |
                static_cast<unsigned char>(p[n - 1]);
        }
    } else {
        const char* end = p + n;
        for (; end - p > 16; p += 16) seed = Mix(Load64(p) ^ kMixA, Load64(p + 8) ^ seed);
        a = Load64(end - 16);
        b = Load64(end - 8);
    }
    const std::uint64_t h = Mix(kMixB ^ n, Mix(a ^ kMixA, b ^ seed));
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void PatchElementTable::Append(std::size_t offset, std::size_t nameEnd, std::size_t fileEnd,
                               std::size_t md5End, std::uint64_t size, std::int32_t version) {
    Entry e;
    e.offset = static_cast<std::uint32_t>(offset);
    e.version = version;
    e.size = size < kLongSize ? static_cast<std::uint32_t>(size) : kLongSize;
    const std::size_t name = nameEnd - offset;
    const std::size_t file = fileEnd - nameEnd - 1;
    const std::size_t md5 = md5End - fileEnd - 1;
    e.nameLength = name < kLongName ? static_cast<std::uint16_t>(name) : kLongName;
    e.fileLength = file < kLongField ? static_cast<std::uint8_t>(file) : kLongField;
    e.md5Length = md5 < kLongField ? static_cast<std::uint8_t>(md5) : kLongField;
    entries_.push_back(e);
}

PatchElementView PatchElementTable::At(std::size_t index) const {
    const Entry& e = entries_[index];
    if (e.size == kLongSize || e.nameLength == kLongName || e.fileLength == kLongField ||
        e.md5Length == kLongField)
        return LongAt(e);
    // Built in place: a view assembled field by field and then copied out stalls on the copy.
    const char* p = text_.data() + e.offset;
    const char* file = p + e.nameLength + 1;
    const char* md5 = file + e.fileLength + 1;
    return PatchElementView{
        {p, e.nameLength}, {file, e.fileLength}, {md5, e.md5Length}, e.size, e.version, false};
}

// The fields read again from the line, which has at least three "|" and was checked when parsed.
PatchElementView PatchElementTable::LongAt(const Entry& e) const {
    const std::string_view text = text_.View();
    const std::size_t nameEnd = text.find('|', e.offset);
    const std::size_t fileEnd = text.find('|', nameEnd + 1);
    const std::size_t md5End = text.find('|', fileEnd + 1);
    const std::size_t sizeEnd = std::min(text.find_first_of("|\n", md5End + 1), text.size());
    PatchElementView view;
    view.EName = text.substr(e.offset, nameEnd - e.offset);
    view.ObfuscatorName = text.substr(nameEnd + 1, fileEnd - nameEnd - 1);
    view.MD5 = text.substr(fileEnd + 1, md5End - fileEnd - 1);
    view.Size = e.size;
    if (e.size == kLongSize) ParseUInt64(text.substr(md5End + 1, sizeEnd - md5End - 1), view.Size);
    view.Version = e.version;
    return view;
}

std::size_t PatchElementTable::Lookup(std::string_view name, std::uint32_t hash,
                                      std::string_view text) const {
    std::size_t b = Home(hash);
    for (;;) {
        const Bucket& bucket = buckets_[b];
        const Slots slots = Probe(bucket, hash);
        for (unsigned match = slots.match; match != 0; match &= match - 1) {
            const std::size_t index = bucket.index[__builtin_ctz(match)] - 1;
            if (NameOf(entries_[index], text) == name) return index;
        }
        if (slots.free != 0) return kNone;
        if (++b == buckets_.size()) b = 0;
    }
}

std::size_t PatchElementTable::FindIndex(std::string_view name) const {
    if (buckets_.empty()) return kNone;
    return Lookup(name, Hash(name), text_.View());
}

std::optional<PatchElementView> PatchElementTable::Find(std::string_view name) const {
    const std::size_t index = FindIndex(name);
    if (index == kNone) return std::nullopt;
    return At(index);
}

std::size_t PatchElementTable::IndexNew(std::string_view text) {
    const std::size_t count = entries_.size();
    // A parse indexes once, when all its entries are known; should more come, the table is built again.
    // Four-fifths full keeps the table small (its pages are new memory) while a bucket rarely overflows.
    std::size_t from = indexed_;
    if (count * 5 > buckets_.size() * kBucketSlots * 4) {
        buckets_.assign(count * 5 / (kBucketSlots * 4) + 1, Bucket{});
        from = 0;
    }
    // Buckets are fetched a few entries ahead: the table is far larger than the cache and each insert goes
    // to a random place. The hashes of the entries ahead wait in a ring.
    constexpr std::size_t kAhead = 16;
    std::uint32_t ahead[kAhead];
    for (std::size_t i = from; i < std::min(count, from + kAhead); ++i)
        ahead[i % kAhead] = Hash(NameOf(entries_[i], text));
    for (std::size_t i = from; i < count; ++i) {
        const std::uint32_t hash = ahead[i % kAhead];
        if (i + kAhead < count) {
            const std::uint32_t next = Hash(NameOf(entries_[i + kAhead], text));
            ahead[i % kAhead] = next;
            __builtin_prefetch(&buckets_[Home(next)]);
        }
        const std::string_view name = NameOf(entries_[i], text);
        std::size_t b = Home(hash);
        for (;;) {
            Bucket& bucket = buckets_[b];
            const Slots slots = Probe(bucket, hash);
            for (unsigned match = slots.match; match != 0; match &= match - 1) {
                if (NameOf(entries_[bucket.index[__builtin_ctz(match)] - 1], text) == name) {
                    indexed_ = i;
                    return i;
                }
            }
            if (slots.free != 0) {
                const unsigned s = static_cast<unsigned>(__builtin_ctz(slots.free));
                bucket.hash[s] = hash;
                bucket.index[s] = static_cast<std::uint32_t>(i + 1);
                break;
            }
            if (++b == buckets_.size()) b = 0;
        }
    }
    indexed_ = count;
    return kNone;
}

}  // namespace GameFramework
