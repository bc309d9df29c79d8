// File syncs (and removals) through io_uring: each file is opened on the main thread (a path lookup,
// microseconds), its sync goes to the kernel's own workers, and its end is read from the completion ring
// without a wait.
#include "engine/net/file_sync.h"

#include <fcntl.h>
#include <liburing.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>

#include "engine/core/file_fault.h"
#include "engine/core/log.h"

namespace Engine {
namespace {

// Syncs under way at once. The disk's journal commits many at a time, so a few dozen keep it busy; each
// one under way holds a kernel worker, which a larger number would multiply for little gain.
constexpr unsigned kMaxUnderWay = 32;
// Without io_uring: syncs in place while starting one more still ends before the wait's end (a sync mostly
// takes well under kSyncAllowance, so the wait rarely overruns by the one that does not), and a pump that
// had no such wait before it syncs at least one but stops after kSyncTimePerPump, so a frame that overran
// does not make the next one longer still.
constexpr auto kSyncAllowance = std::chrono::milliseconds(2);
constexpr auto kSyncTimePerPump = std::chrono::milliseconds(2);

// Set by the test seam; kept across resets like a real failure, which is not tried again in the process.
int g_forcedSetupError = 0;
int g_forcedSubmitError = 0;
bool g_deniedRemovals = false;
int g_setupError = 0;  // why io_uring could not be set up, once it was found so

}  // namespace

FileSync::~FileSync() { Reset(); }

void FileSync::FailRingSetupForTests(int error) {
    g_forcedSetupError = error;
    g_setupError = 0;
}

void FileSync::FailSubmissionsForTests(int error) {
    g_forcedSubmitError = error;
    g_setupError = 0;
}

void FileSync::DenyRingRemovalsForTests(bool deny) { g_deniedRemovals = deny; }

void FileSync::Queue(std::string path, std::function<void(bool synced)> done) {
    Entry entry;
    entry.serial = m_NextSerial++;
    entry.path = std::move(path);
    entry.done = std::move(done);
    m_Entries.push_back(std::move(entry));
}

void FileSync::QueueRemoval(std::string path, std::function<void(bool removed)> done) {
    Queue(std::move(path), std::move(done));
    m_Entries.back().removal = true;
}

bool FileSync::RingReady() {
    if (m_Ring) return true;
    if (m_RingTried || g_setupError != 0) return false;
    m_RingTried = true;
    int error = g_forcedSetupError;
    if (error == 0) {
        auto* ring = new io_uring{};
        const int result = io_uring_queue_init(kMaxUnderWay, ring, 0);
        if (result == 0) {
            m_Ring = ring;
            // Rings came before their removal operation (kernel 5.11): an older kernel answers every one
            // with EINVAL, so removals are done in place there.
            io_uring_probe* probe = io_uring_get_probe_ring(ring);
            m_RingRemoves =
                !g_deniedRemovals && probe && io_uring_opcode_supported(probe, IORING_OP_UNLINKAT) != 0;
            if (probe) io_uring_free_probe(probe);
            return true;
        }
        delete ring;
        error = -result;
    }
    g_setupError = error;
    Debug::Log(std::string("Http: io_uring is not available (") + std::strerror(error) +
               "); files are synced in place in the waits between frames");
    return false;
}

void FileSync::TearDownRing() {
    if (!m_Ring) return;
    // The kernel keeps what it was given until it ends; nothing of ours is touched after this.
    io_uring_queue_exit(m_Ring);
    delete m_Ring;
    m_Ring = nullptr;
}

bool FileSync::Open(Entry& entry, bool& isFolder) {
    // Non-blocking, so a pipe or a device put where a file was expected cannot hold the main thread in
    // open(); only files and folders have anything to sync.
    // A sync the test seam fails ends unsynced here, as an open or a sync the system refused would.
    if (InjectedFileFault(FileOp::Open, entry.path) == 0 && InjectedFileFault(FileOp::Sync, entry.path) == 0)
        entry.fd = ::open(entry.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (entry.fd < 0 || ::fstat(entry.fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        End(entry, false);
        return false;
    }
    isFolder = S_ISDIR(info.st_mode);
    return true;
}

bool FileSync::MayRemove(Entry& entry) {
    if (InjectedFileFault(FileOp::Unlink, entry.path) == 0) return true;
    End(entry, false);
    return false;
}

void FileSync::RemoveInPlace(Entry& entry) {
    End(entry, ::unlink(entry.path.c_str()) == 0 || errno == ENOENT);
}

void FileSync::End(Entry& entry, bool synced) {
    if (entry.fd >= 0) ::close(entry.fd);
    entry.fd = -1;
    entry.synced = synced;
    entry.stage = Stage::Ended;
}

FileSync::Entry* FileSync::Find(std::uint64_t serial) {
    if (m_Entries.empty() || serial < m_Entries.front().serial) return nullptr;
    const std::uint64_t at = serial - m_Entries.front().serial;
    return at < m_Entries.size() ? &m_Entries[at] : nullptr;
}

void FileSync::Submit() {
    while (m_Started < m_Entries.size() && m_UnderWay < kMaxUnderWay) {
        Entry& entry = m_Entries[m_Started];
        ++m_Started;
        bool isFolder = false;
        if (entry.removal ? !MayRemove(entry) : !Open(entry, isFolder)) continue;
        if (entry.removal && !m_RingRemoves) {
            RemoveInPlace(entry);
            continue;
        }
        io_uring_sqe* sqe = io_uring_get_sqe(m_Ring);
        if (!sqe) {  // not expected: the ring has room for every sync under way
            --m_Started;
            if (entry.fd >= 0) ::close(entry.fd);
            entry.fd = -1;
            break;
        }
        if (entry.removal)
            // The kernel copies the path at the submission and always runs the removal in a worker.
            io_uring_prep_unlinkat(sqe, AT_FDCWD, entry.path.c_str(), 0);
        else
            // A file's data (and the size that reads it back) is enough; a folder's entries need a full
            // fsync.
            io_uring_prep_fsync(sqe, entry.fd, isFolder ? 0 : IORING_FSYNC_DATASYNC);
        // Not IOSQE_ASYNC: the kernel's first, non-blocking try takes its own reference to the file at the
        // submission, then hands the sync to a worker. Some kernels let a request sent straight to a worker
        // read the descriptor only there, later, where it could find whatever file took the number of one
        // a Reset closed meanwhile.
        io_uring_sqe_set_data64(sqe, entry.serial);
        entry.stage = Stage::UnderWay;
        ++m_UnderWay;
    }
    // What a previous submission left in the ring (the kernel was short of room, or stopped at one it
    // refused, whose end it reports) goes too.
    if (io_uring_sq_ready(m_Ring) == 0) return;
    int result = -g_forcedSubmitError;
    while (result == 0 && (result = io_uring_submit(m_Ring)) == -EINTR) result = 0;
    // EAGAIN/EBUSY: the kernel is short of room for now; the entries stay in the ring and go with the next
    // submission.
    if (result >= 0 || result == -EAGAIN || result == -EBUSY) return;
    // The ring itself failed: what is under way cannot be trusted to end, so it is synced again in place
    // (a second sync of the same bytes costs little and changes nothing) and the ring is given up.
    Debug::LogWarning(std::string("Http: io_uring stopped taking file syncs (") + std::strerror(-result) +
                      "); files are synced in place in the waits between frames");
    g_setupError = -result;
    TearDownRing();
    // Everything after the ended ones at the front goes back to the queue, also the few that ended after
    // one still under way: the queue stays one stretch behind what left it.
    std::size_t ended = 0;
    while (ended < m_Started && m_Entries[ended].stage == Stage::Ended) ++ended;
    for (std::size_t i = ended; i < m_Started; ++i) {
        Entry& entry = m_Entries[i];
        if (entry.fd >= 0) ::close(entry.fd);
        entry.fd = -1;
        entry.stage = Stage::Queued;
    }
    m_Started = ended;
    m_UnderWay = 0;
}

void FileSync::Reap() {
    if (!m_Ring) return;
    io_uring_cqe* cqe = nullptr;
    while (io_uring_peek_cqe(m_Ring, &cqe) == 0) {
        Entry* entry = Find(io_uring_cqe_get_data64(cqe));
        if (entry && entry->stage == Stage::UnderWay) {
            End(*entry, cqe->res == 0 || (entry->removal && cqe->res == -ENOENT));
            --m_UnderWay;
        }
        io_uring_cqe_seen(m_Ring, cqe);
    }
}

void FileSync::SyncInPlace(Clock::time_point until, bool atLeastOne) {
    for (bool first = true;
         m_Started < m_Entries.size() && ((first && atLeastOne) || Clock::now() + kSyncAllowance < until);
         first = false) {
        Entry& entry = m_Entries[m_Started];
        ++m_Started;
        if (entry.removal) {
            if (MayRemove(entry)) RemoveInPlace(entry);
            continue;
        }
        bool isFolder = false;
        if (!Open(entry, isFolder)) continue;
        End(entry, ::fdatasync(entry.fd) == 0);
    }
}

void FileSync::Collect() {
    if (m_Entries.empty() || !RingReady()) return;
    Reap();
    Submit();
}

void FileSync::InWait(Clock::time_point until) {
    if (m_Entries.empty()) return;
    if (RingReady()) return Collect();
    const std::size_t before = m_Started;
    SyncInPlace(until, false);
    if (m_Started != before) m_SyncedInWait = true;
}

void FileSync::InPump() {
    const bool syncedInWait = std::exchange(m_SyncedInWait, false);
    if (m_Entries.empty()) return;
    if (RingReady()) return Collect();
    // Waits too short for a sync must not starve them.
    if (!syncedInWait) SyncInPlace(Clock::now() + kSyncAllowance + kSyncTimePerPump, true);
}

int FileSync::WakeFd() const { return m_Ring && m_UnderWay > 0 ? m_Ring->ring_fd : -1; }

void FileSync::SleepUntil(Clock::time_point until) {
    for (auto now = Clock::now(); now < until; now = Clock::now()) {
        const int fd = WakeFd();
        if (fd < 0) {
            std::this_thread::sleep_until(until);
            return;
        }
        const auto left = std::chrono::duration<double, std::milli>(until - now).count();
        pollfd watched{fd, POLLIN, 0};
        ::poll(&watched, 1, static_cast<int>(std::ceil(left)));
        Collect();
    }
}

void FileSync::Tell() {
    // Each entry leaves the list before its callback runs, so a callback that queues more or resets finds
    // the list whole.
    while (!m_Entries.empty() && m_Entries.front().stage == Stage::Ended) {
        Entry entry = std::move(m_Entries.front());
        m_Entries.pop_front();
        --m_Started;
        if (!entry.done) continue;
        try {
            entry.done(entry.synced);
        } catch (const std::exception& e) {
            Debug::LogError("Http: the sync callback of " + entry.path + " threw: " + e.what());
        } catch (...) {
            Debug::LogError("Http: the sync callback of " + entry.path + " threw: unknown exception");
        }
    }
}

void FileSync::Reset() {
    // The ring goes first, so a sync it never took can no longer start; those it took hold the file
    // themselves, so closing the descriptors below is safe.
    TearDownRing();
    m_RingTried = false;
    m_SyncedInWait = false;
    // Dropping a callback may run a destructor that queues another sync; a few rounds take those too.
    for (int round = 0; round < 8 && !m_Entries.empty(); ++round) {
        auto entries = std::move(m_Entries);
        m_Entries.clear();
        m_Started = 0;
        m_UnderWay = 0;
        for (auto& entry : entries)
            if (entry.fd >= 0) ::close(entry.fd);
    }
    m_Started = 0;
    m_UnderWay = 0;
}

}  // namespace Engine
