// Files made durable between frames without the main thread waiting for the disk: their syncs go to the
// kernel through io_uring, many at once, and each is told in the order it was queued.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

struct io_uring;

namespace Engine {

// Where io_uring cannot be set up (no such call, refused by a seccomp policy, an old kernel), or a ring
// stops taking submissions, each file is synced in place instead, in the waits between frames, as far as
// the wait's time allows; one log line says so.
class FileSync {
public:
    using Clock = std::chrono::steady_clock;

    FileSync() = default;
    ~FileSync();
    FileSync(const FileSync&) = delete;
    FileSync& operator=(const FileSync&) = delete;

    // A file's sync (fdatasync), or a folder's (fsync); done(synced) runs at a later Tell.
    void Queue(std::string path, std::function<void(bool synced)> done);
    // A file's removal, in the same queue: deleting a file of megabytes frees its blocks (and may discard
    // them on the disk) inside the call, tens of milliseconds. done(removed) runs at a later Tell; a file
    // already gone counts as removed.
    void QueueRemoval(std::string path, std::function<void(bool removed)> done);

    // In a wait between frames, before it sleeps: hands what is queued to the kernel and takes in what it
    // finished, never waiting for the disk. Without io_uring it syncs in place while starting one more still
    // ends before `until`.
    void InWait(Clock::time_point until);
    // In a frame's pump: the same hand-over and take-in, so a loop that never waits still sees its syncs
    // end, a pump or more after they were queued (when the disk is done). Without io_uring, a pump whose
    // waits since the last one synced nothing syncs one or more itself, within a short budget.
    void InPump();
    // Readable (poll's POLLIN) once a sync handed to the kernel has ended; -1 when none is under way. The
    // wait between frames watches it, so a finished sync wakes it and the next one can start.
    int WakeFd() const;
    // After WakeFd became readable, or whenever: takes in what ended and hands over more, without waiting.
    void Collect();
    // Sleeps until `until` (a wait that has no transfer to poll), taking in syncs as they end.
    void SleepUntil(Clock::time_point until);

    // Runs done(synced) of the syncs that ended, in queue order: one that ended early waits for those
    // queued before it. A callback may queue more (told at a later Tell) or reset everything.
    void Tell();

    // Forgets everything: no callback runs, the files' descriptors are closed and the ring is torn down
    // (the kernel finishes or drops what it was given). The next Queue starts afresh.
    void Reset();

    // Test seam: makes ring set-ups fail with this errno value (0: set up for real), so the tests can run
    // the path taken where the kernel offers no io_uring. A ring already set up stays until the next Reset.
    static void FailRingSetupForTests(int error);
    // Test seam: makes every submission to a ring fail with this errno value (0: submit for real), as a
    // ring that stops working would.
    static void FailSubmissionsForTests(int error);
    // Test seam: makes rings set up from now on lack the removal operation, as kernels before 5.11 do.
    static void DenyRingRemovalsForTests(bool deny);

private:
    enum class Stage { Queued, UnderWay, Ended };
    struct Entry {
        std::uint64_t serial = 0;
        std::string path;
        std::function<void(bool)> done;
        Stage stage = Stage::Queued;
        int fd = -1;
        bool removal = false;  // else a sync
        bool synced = false;   // or removed
    };

    bool RingReady();
    void TearDownRing();
    void Submit();
    void Reap();
    void SyncInPlace(Clock::time_point until, bool atLeastOne);
    Entry* Find(std::uint64_t serial);
    void End(Entry& entry, bool synced);
    // Opens the entry's file; false (and the entry ended unsynced) when it cannot be opened.
    bool Open(Entry& entry, bool& isFolder);
    // Whether the entry may go to the kernel: a removal the test seam fails ends here, unremoved.
    bool MayRemove(Entry& entry);
    void RemoveInPlace(Entry& entry);

    std::deque<Entry> m_Entries;  // in queue order: ended or under way first, then the queued ones
    std::size_t m_Started = 0;    // entries at the front that left the queue (under way or ended)
    std::size_t m_UnderWay = 0;   // handed to the kernel, not yet taken in
    std::uint64_t m_NextSerial = 1;
    io_uring* m_Ring = nullptr;
    bool m_RingRemoves = false;  // the ring's kernel has the removal operation; else removals go in place
    bool m_RingTried = false;    // set-up attempted since the last Reset
    bool m_SyncedInWait = false;
};

}  // namespace Engine
