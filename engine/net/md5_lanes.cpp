// MD5 over many streams at once: a lane scheduler hands each of eight SIMD lanes the next block of its
// stream every round, and the MD5 steps are written once for one lane or eight.
#include "engine/net/md5_lanes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace Engine {
namespace {

// Hash's `until` when a bound was reached: like a flush, but see keepBlocks.
constexpr std::int64_t kRelieve = -2;

static_assert(std::endian::native == std::endian::little, "MD5 words are read in the machine's own order");

constexpr std::size_t kBlock = 64;
constexpr int kLanes = Md5Lanes::kLanes;
// With this many busy lanes or fewer, a round of eight would mostly hash nothing: those streams go alone.
constexpr int kAloneAtMost = 2;

typedef std::uint32_t V8 __attribute__((vector_size(4 * kLanes)));

constexpr std::array<std::uint32_t, 4> kInitial = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

// The sines' table: floor(|sin(i + 1)| * 2^32).
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left rotations: four per round of sixteen steps.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Which message word step i adds.
constexpr int Word(int i) {
    switch (i / 16) {
        case 0: return i;
        case 1: return (5 * i + 1) % 16;
        case 2: return (3 * i + 5) % 16;
        default: return (7 * i) % 16;
    }
}

// One step, for a single word (std::uint32_t) or eight lanes (V8): the same operators serve both.
template <int I, class V>
[[gnu::always_inline]] inline void Step(V& a, V& b, V& c, V& d, const V* m) {
    V f;
    if constexpr (I < 16)
        f = d ^ (b & (c ^ d));
    else if constexpr (I < 32)
        f = c ^ (d & (b ^ c));
    else if constexpr (I < 48)
        f = b ^ c ^ d;
    else
        f = c ^ (b | ~d);
    constexpr int s = kShift[I / 16][I % 4];
    const V t = a + f + kSine[I] + m[Word(I)];
    a = d;
    d = c;
    c = b;
    b = b + ((t << s) | (t >> (32 - s)));
}

template <class V, int... I>
[[gnu::always_inline]] inline void Steps(V& a, V& b, V& c, V& d, const V* m,
                                         std::integer_sequence<int, I...>) {
    (Step<I>(a, b, c, d, m), ...);
}

// The compression of one block into the state, for one lane or eight.
template <class V>
[[gnu::always_inline]] inline void Compress(V (&h)[4], const V* m) {
    V a = h[0], b = h[1], c = h[2], d = h[3];
    Steps(a, b, c, d, m, std::make_integer_sequence<int, 64>{});
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
}

void CompressAlone(std::array<std::uint32_t, 4>& state, const std::uint8_t* data, std::size_t blocks) {
    std::uint32_t h[4] = {state[0], state[1], state[2], state[3]};
    std::uint32_t m[16];
    for (std::size_t k = 0; k < blocks; ++k, data += kBlock) {
        std::memcpy(m, data, kBlock);
        Compress(h, m);
    }
    std::copy(h, h + 4, state.begin());
}

// The eight lanes' states, word by word: word[w][lane].
struct LaneState {
    alignas(32) std::uint32_t word[4][kLanes];
};

// `blocks` blocks of each lane, lane j reading from data[j] on. Message word i of every lane is gathered
// into one vector straight from the eight blocks (measured a fifth faster than a transpose through an
// aligned buffer, and no slower than shuffling whole rows).
[[gnu::always_inline]] inline void CompressLanesBody(LaneState& state, const std::uint8_t* const* data,
                                                     std::size_t blocks) {
    V8 h[4];
    std::memcpy(h, state.word, sizeof h);
    V8 m[16] = {};
    for (std::size_t k = 0; k < blocks; ++k) {
        const std::uint8_t* block[kLanes];
        for (int j = 0; j < kLanes; ++j) block[j] = data[j] + k * kBlock;
        const auto word = [&](int j, int i) {
            std::uint32_t w;
            std::memcpy(&w, block[j] + std::ptrdiff_t{4} * i, 4);
            return w;
        };
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i)
            m[i] = V8{word(0, i), word(1, i), word(2, i), word(3, i),
                      word(4, i), word(5, i), word(6, i), word(7, i)};
        Compress(h, m);
    }
    std::memcpy(state.word, h, sizeof h);
}

__attribute__((target("avx2"))) void CompressLanesAvx2(LaneState& state, const std::uint8_t* const* data,
                                                       std::size_t blocks) {
    CompressLanesBody(state, data, blocks);
}

// The portable lanes: the same vectors, which the compiler splits for narrower registers.
void CompressLanesPortable(LaneState& state, const std::uint8_t* const* data, std::size_t blocks) {
    CompressLanesBody(state, data, blocks);
}

bool CpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

}  // namespace

Md5Lanes::Md5Lanes(Limits limits) : limits_(limits), avx2_(limits.avx2 && CpuHasAvx2()) {
    // Below a block a bound would flush at every byte without ever hashing anything.
    limits_.streamPending = std::max(limits_.streamPending, kBlock);
    limits_.totalPending = std::max(limits_.totalPending, kBlock);
}

Md5Lanes::Slot* Md5Lanes::Find(Stream stream) { return const_cast<Slot*>(std::as_const(*this).Find(stream)); }

const Md5Lanes::Slot* Md5Lanes::Find(Stream stream) const {
    const auto index = static_cast<std::uint32_t>(stream);
    const auto generation = static_cast<std::uint32_t>(stream >> 32);
    if (index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[index];
    return slot.open && slot.generation == generation ? &slot : nullptr;
}

Md5Lanes::Slot& Md5Lanes::Require(Stream stream, const char* what) {
    Slot* slot = Find(stream);
    if (!slot) throw std::logic_error(std::string("Md5Lanes::") + what + ": the stream is not open");
    return *slot;
}

bool Md5Lanes::IsOpen(Stream stream) const { return Find(stream) != nullptr; }

std::size_t Md5Lanes::BufferBytes() const {
    std::size_t bytes = spareBytes_;
    for (const Slot& slot : slots_) bytes += slot.pending.capacity();
    return bytes;
}

Md5Lanes::Stream Md5Lanes::Open() {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.open = true;
    slot.state = kInitial;
    slot.length = 0;
    if (++slot.generation == 0) slot.generation = 1;  // keeps zero from ever being a handle
    return (Stream{slot.generation} << 32) | index;
}

void Md5Lanes::Update(Stream stream, const void* data, std::size_t size) {
    Slot& slot = Require(stream, "Update");
    Append(slot, static_cast<std::uint32_t>(stream), static_cast<const std::uint8_t*>(data), size);
}

void Md5Lanes::Append(Slot& slot, std::uint32_t index, const std::uint8_t* data, std::size_t size) {
    if (slot.pending.capacity() == 0 && size > 0 && !spare_.empty()) {
        slot.pending = std::move(spare_.back());
        spare_.pop_back();
        spareBytes_ -= slot.pending.capacity();
        heldBytes_ += slot.pending.capacity();
    }
    // In pieces no larger than the stream's bound, so one large update never grows a buffer past it.
    while (size > 0) {
        const std::size_t take = std::min(size, limits_.streamPending - slot.pending.size());
        const std::size_t before = slot.pending.capacity();
        slot.pending.insert(slot.pending.end(), data, data + take);
        heldBytes_ += slot.pending.capacity() - before;
        slot.length += take;
        pendingTotal_ += take;
        data += take;
        size -= take;
        if (!slot.listed && slot.pending.size() >= kBlock) {
            slot.listed = true;
            ready_.push_back(index);
        }
        if (slot.pending.size() >= limits_.streamPending || pendingTotal_ >= limits_.totalPending)
            Hash(kRelieve);
    }
}

void Md5Lanes::Flush() { Hash(-1); }

// One Hash call's lanes: each lane's state, where it reads, how many blocks it has left and which slot it
// hashes (-1 while idle), and how far the call has got.
struct Md5Lanes::Pass {
    LaneState lanes;
    const std::uint8_t* data[kLanes];
    std::size_t left[kLanes];
    std::int64_t owner[kLanes];
    std::int64_t until = -1;
    bool all = true;             // every stream's blocks, not only until's
    std::size_t keepBlocks = 0;  // blocks a stream left alone keeps for later company
    bool untilDone = false;
    std::size_t next = 0;  // the next stream of work_ to take a lane
};

void Md5Lanes::Hash(std::int64_t until) {
    // A stream with only its tail left needs no hashing now: the others keep their blocks for later.
    if (until >= 0 && slots_[static_cast<std::size_t>(until)].pending.size() < kBlock) return;
    TakeWork(until);
    Pass pass;
    std::fill(pass.owner, pass.owner + kLanes, -1);
    pass.until = until;
    pass.all = until < 0;
    // Relieving the bounds, the last (at most kAloneAtMost) streams left without company keep a quarter of
    // the smaller bound pending, to be hashed beside the next blocks of the others rather than alone.
    pass.keepBlocks =
        until == kRelieve ? std::min(limits_.streamPending, limits_.totalPending) / 4 / kBlock : 0;
    while (!pass.untilDone || pass.all) {
        int first = -1;
        const int busy = FillLanes(pass, first);
        if (busy == 0) break;
        if (busy <= kAloneAtMost) {
            FinishAlone(pass);
            break;
        }
        RunRound(pass, busy, first);
    }
    for (int j = 0; j < kLanes; ++j)
        if (pass.owner[j] >= 0) PutLane(pass, j);
    KeepUnhashed();
}

void Md5Lanes::TakeWork(std::int64_t until) {
    work_.clear();
    std::swap(work_, ready_);
    std::erase_if(work_, [&](std::uint32_t index) {
        Slot& slot = slots_[index];
        slot.listed = false;
        return !slot.open || slot.pending.size() < kBlock;
    });
    if (until >= 0) {
        // The stream being finished goes first, so it is in a lane from the first round on.
        const auto it = std::find(work_.begin(), work_.end(), static_cast<std::uint32_t>(until));
        if (it != work_.end()) std::iter_swap(work_.begin(), it);
    }
}

int Md5Lanes::FillLanes(Pass& pass, int& first) {
    int busy = 0;
    for (int j = 0; j < kLanes; ++j) {
        if (pass.owner[j] < 0 && pass.next < work_.size()) {
            const std::uint32_t index = work_[pass.next++];
            Slot& slot = slots_[index];
            for (int w = 0; w < 4; ++w) pass.lanes.word[w][j] = slot.state[w];
            pass.data[j] = slot.pending.data();
            pass.left[j] = slot.pending.size() / kBlock;
            pass.owner[j] = index;
        }
        if (pass.owner[j] >= 0) {
            ++busy;
            if (first < 0) first = j;
        }
    }
    return busy;
}

// A lane gives its state back, and how far into its buffer it got.
void Md5Lanes::PutLane(Pass& pass, int j) {
    Slot& slot = slots_[static_cast<std::size_t>(pass.owner[j])];
    for (int w = 0; w < 4; ++w) slot.state[w] = pass.lanes.word[w][j];
    slot.hashed = static_cast<std::size_t>(pass.data[j] - slot.pending.data());
    if (pass.owner[j] == pass.until) pass.untilDone = true;
    pass.owner[j] = -1;
}

// Every other lane is idle, so nothing is waiting: the last streams finish on their own. When one stream is
// being finished, only it goes on; the other keeps its blocks for later company.
void Md5Lanes::FinishAlone(Pass& pass) {
    for (int j = 0; j < kLanes; ++j) {
        if (pass.owner[j] < 0 || (!pass.all && pass.owner[j] != pass.until)) continue;
        std::array<std::uint32_t, 4> state;
        for (int w = 0; w < 4; ++w) state[w] = pass.lanes.word[w][j];
        const std::size_t blocks = pass.left[j] > pass.keepBlocks ? pass.left[j] - pass.keepBlocks : 0;
        CompressAlone(state, pass.data[j], blocks);
        for (int w = 0; w < 4; ++w) pass.lanes.word[w][j] = state[w];
        counters_.scalarBlocks += blocks;
        pass.data[j] += blocks * kBlock;
        pass.left[j] -= blocks;
        PutLane(pass, j);
    }
}

// As many blocks as the shortest busy lane has, all lanes at once.
void Md5Lanes::RunRound(Pass& pass, int busy, int first) {
    std::size_t rounds = SIZE_MAX;
    for (int j = 0; j < kLanes; ++j)
        if (pass.owner[j] >= 0) rounds = std::min(rounds, pass.left[j]);
    // An idle lane hashes a busy lane's blocks again, into a state nobody reads.
    for (int j = 0; j < kLanes; ++j)
        if (pass.owner[j] < 0) pass.data[j] = pass.data[first];
    (avx2_ ? CompressLanesAvx2 : CompressLanesPortable)(pass.lanes, pass.data, rounds);
    counters_.laneRounds += rounds;
    counters_.laneBlocks += rounds * static_cast<std::uint64_t>(busy);
    for (int j = 0; j < kLanes; ++j) {
        if (pass.owner[j] < 0) continue;
        pass.data[j] += rounds * kBlock;
        pass.left[j] -= rounds;
        if (pass.left[j] == 0) PutLane(pass, j);
    }
}

// Each stream keeps what was not hashed, at the front of the same buffer; one still holding a whole block is
// listed again. Once the buffers held pass the bound (many streams fed side by side, each keeping the
// capacity it grew to), a stream left with its tail alone keeps it in a buffer of its size and gives the
// large one back.
void Md5Lanes::KeepUnhashed() {
    const bool overBound = heldBytes_ + spareBytes_ > Bound();
    for (const std::uint32_t index : work_) {
        Slot& slot = slots_[index];
        const auto hashed = std::exchange(slot.hashed, 0);
        slot.pending.erase(slot.pending.begin(), slot.pending.begin() + static_cast<std::ptrdiff_t>(hashed));
        pendingTotal_ -= hashed;
        if (slot.pending.size() >= kBlock) {
            slot.listed = true;
            ready_.push_back(index);
        } else if (overBound && slot.pending.capacity() > kBlock) {
            std::vector<std::uint8_t> tail;
            tail.reserve(kBlock);
            tail.assign(slot.pending.begin(), slot.pending.end());
            std::swap(tail, slot.pending);
            heldBytes_ -= tail.capacity() - slot.pending.capacity();
            KeepSpare(std::move(tail));
        }
    }
}

Md5Lanes::Digest Md5Lanes::Final(Stream stream) {
    Slot& slot = Require(stream, "Final");
    // Its own blocks are hashed now, with other streams' blocks beside them in the lanes for as long as
    // they last; the rest stays pending, to keep the next streams to finish company.
    Hash(static_cast<std::uint32_t>(stream));
    // The tail, the 0x80 marker, zeros, and the length in bits: one block or two.
    std::uint8_t last[2 * kBlock] = {};
    // Flush leaves only the tail; should a stream ever keep more, it is hashed here rather than overrun.
    if (const std::size_t whole = slot.pending.size() / kBlock; whole > 0) {
        CompressAlone(slot.state, slot.pending.data(), whole);
        counters_.scalarBlocks += whole;
        const auto hashed = static_cast<std::ptrdiff_t>(whole * kBlock);
        slot.pending.erase(slot.pending.begin(), slot.pending.begin() + hashed);
        pendingTotal_ -= whole * kBlock;
    }
    const std::size_t tail = slot.pending.size();
    if (tail > 0) std::memcpy(last, slot.pending.data(), tail);
    last[tail] = 0x80;
    const std::size_t blocks = tail + 1 + 8 <= kBlock ? 1 : 2;
    const std::uint64_t bits = slot.length * 8;
    std::memcpy(last + blocks * kBlock - 8, &bits, 8);
    CompressAlone(slot.state, last, blocks);
    counters_.scalarBlocks += blocks;
    Digest digest;
    std::memcpy(digest.data(), slot.state.data(), digest.size());
    Release(slot, static_cast<std::uint32_t>(stream));
    return digest;
}

void Md5Lanes::Close(Stream stream) {
    if (Slot* slot = Find(stream)) Release(*slot, static_cast<std::uint32_t>(stream));
}

void Md5Lanes::Release(Slot& slot, std::uint32_t index) {
    pendingTotal_ -= slot.pending.size();
    heldBytes_ -= slot.pending.capacity();
    KeepSpare(std::exchange(slot.pending, {}));
    slot.open = false;
    free_.push_back(index);
}

void Md5Lanes::KeepSpare(std::vector<std::uint8_t> buffer) {
    // Spares are kept while all buffers together stay within the bound; beyond that memory goes back.
    buffer.clear();
    const std::size_t capacity = buffer.capacity();
    if (capacity > 0 && heldBytes_ + spareBytes_ + capacity <= Bound()) {
        spare_.push_back(std::move(buffer));
        spareBytes_ += capacity;
    }
}

void Md5Lanes::Reset() {
    // The slots themselves stay, with their generations, so an old handle matches nothing reopened later.
    free_.clear();
    for (std::uint32_t index = static_cast<std::uint32_t>(slots_.size()); index-- > 0;) {
        Slot& slot = slots_[index];
        slot.open = false;
        slot.listed = false;
        std::vector<std::uint8_t>().swap(slot.pending);
        free_.push_back(index);
    }
    std::vector<std::uint32_t>().swap(ready_);
    std::vector<std::uint32_t>().swap(work_);
    std::vector<std::vector<std::uint8_t>>().swap(spare_);
    spareBytes_ = 0;
    heldBytes_ = 0;
    pendingTotal_ = 0;
    counters_ = {};
}

}  // namespace Engine
