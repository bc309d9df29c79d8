// Many MD5 digests computed side by side: whole blocks of up to eight streams are hashed together, one
// 32-bit SIMD lane per stream, so parallel downloads cost about as much hashing time as one.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class Md5Lanes {
public:
    // A stream's handle: its slot in the low half, the slot's generation in the high half, so a handle kept
    // past Close or Final never reaches the stream that reuses the slot. Zero is never a handle.
    using Stream = std::uint64_t;
    using Digest = std::array<std::uint8_t, 16>;

    static constexpr int kLanes = 8;

    struct Limits {
        // Bytes waiting in all streams together, and in one stream, before they are hashed.
        std::size_t totalPending = std::size_t{1024} * 1024;
        std::size_t streamPending = std::size_t{256} * 1024;
        // Use the AVX2 lanes where the processor has them; false runs the portable lanes.
        bool avx2 = true;
    };

    // What has been hashed, and how: lane rounds (one block for each of the eight lanes, busy or not), the
    // blocks the busy lanes took in them, and blocks hashed alone.
    struct Counters {
        std::uint64_t laneRounds = 0;
        std::uint64_t laneBlocks = 0;
        std::uint64_t scalarBlocks = 0;
    };

    Md5Lanes() : Md5Lanes(Limits{}) {}
    explicit Md5Lanes(Limits limits);

    Stream Open();
    // Takes a copy of the bytes; hashing waits until enough are pending (see Limits). Throws
    // std::logic_error for a stream that is not open.
    void Update(Stream stream, const void* data, std::size_t size);
    // The digest of every byte given to the stream, which is closed. Other streams' pending blocks are
    // hashed beside its own, filling the lanes while it needs them. Throws std::logic_error for a stream
    // that is not open.
    Digest Final(Stream stream);
    // Drops the stream without a digest. A handle that is no longer open (closed twice, finished, from
    // before a Reset) is ignored.
    void Close(Stream stream);
    bool IsOpen(Stream stream) const;
    // Hashes every whole 64-byte block pending in every stream; tails shorter than a block stay.
    void Flush();
    // Closes every stream and returns the buffers' memory; handles given out before stay closed.
    void Reset();

    std::size_t PendingBytes() const { return pendingTotal_; }
    // Bytes of buffer held, by open streams and kept spare for the next ones. Spares are kept only within
    // totalPending + streamPending of buffer in all, and once a flush left the streams their tails alone,
    // the buffers held stay within that bound and a block for each stream open.
    std::size_t BufferBytes() const;
    bool UsesAvx2() const { return avx2_; }
    const Counters& counters() const { return counters_; }

private:
    struct Slot {
        std::array<std::uint32_t, 4> state{};
        std::vector<std::uint8_t> pending;  // bytes not hashed yet: whole blocks then the tail
        std::uint64_t length = 0;           // bytes given since Open
        std::uint32_t generation = 0;
        bool open = false;
        bool listed = false;     // in ready_, which Flush reads
        std::size_t hashed = 0;  // bytes of pending hashed by the current Hash
    };

    Slot* Find(Stream stream);
    const Slot* Find(Stream stream) const;
    Slot& Require(Stream stream, const char* what);
    void Release(Slot& slot, std::uint32_t index);
    // Hashes pending blocks in the lanes: all of them (until < 0), or until that slot has none left.
    void Hash(std::int64_t until);
    // Hash's steps: the streams with whole blocks, streams into idle lanes (how many lanes are busy, and
    // the first busy one), a lane's state back into its stream, the last streams alone, a round of all
    // lanes, and what each stream keeps for later.
    struct Pass;
    void TakeWork(std::int64_t until);
    int FillLanes(Pass& pass, int& first);
    void PutLane(Pass& pass, int j);
    void FinishAlone(Pass& pass);
    void RunRound(Pass& pass, int busy, int first);
    void KeepUnhashed();
    void Append(Slot& slot, std::uint32_t index, const std::uint8_t* data, std::size_t size);
    // Keeps an emptied buffer for the next stream while the buffers stay within the bound, else frees it.
    void KeepSpare(std::vector<std::uint8_t> buffer);
    std::size_t Bound() const { return limits_.totalPending + limits_.streamPending; }

    Limits limits_;
    bool avx2_ = false;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> ready_;  // slots that reached a whole block since the last Flush
    std::vector<std::uint32_t> work_;   // Flush's copy of ready_, kept for its capacity
    // Buffers of closed streams, for the next streams to take: a slot keeps none while closed, so a great
    // many streams opened once (queued downloads) never hold memory after they end.
    std::vector<std::vector<std::uint8_t>> spare_;
    std::size_t spareBytes_ = 0;
    std::size_t heldBytes_ = 0;  // capacity of the open streams' buffers
    std::size_t pendingTotal_ = 0;
    Counters counters_;
};

}  // namespace Engine
