// The process's HTTP I/O loop, shared by the files that make up HttpRequest: the transfers the engine holds,
// the libcurl multi handle, and the machinery each part of a transfer's life reaches. Internal to engine/net.
#pragma once
#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/strings.h"
#include "engine/net/file_sync.h"
#include "engine/net/http_request.h"
#include "engine/net/http_transfer_queue.h"
#include "engine/net/md5_lanes.h"
#include "engine/net/released_buffers.h"

namespace Engine {

// Where the bytes go decides when they may come. A body kept in memory or written to a file takes bytes in
// whenever libcurl runs: mostly in the wait between frames, which can run until the next frame's deadline.
// Inside a frame's pump all transfers together take in at most kPumpBudget, so the frame stays short; a
// transfer past it pauses until the wait. A streamed body (OnData) buffers what arrives in the wait, at
// most kPendingCap per request and kPendingTotalCap in all, for its callback in the next pump; past either
// it pauses until that pump. (A pause resets libcurl's low-speed clock, so it only happens to transfers
// fast enough not to need that clock.)
inline constexpr std::int64_t kPumpBudget = std::int64_t{1024} * 1024;
inline constexpr size_t kPendingCap = size_t{4} * 1024 * 1024;
inline constexpr size_t kPendingTotalCap = size_t{16} * 1024 * 1024;
// How long before the frame's deadline the wait stops taking bytes in, and how much of one wait may go to
// returning released buffers to the system. A transfer told to pause still reads what its socket holds into
// libcurl's own buffer before the call returns; on a fast link that tail is mostly under a millisecond.
inline constexpr auto kWaitMargin = std::chrono::microseconds(1000);
inline constexpr auto kReleaseTimePerWait = std::chrono::milliseconds(4);
// libcurl's receive buffer. Measured on loopback against 16 and 32 KiB, 64 KiB moves a set of parallel
// downloads about a quarter faster (fewer reads and writes per byte); a larger one lengthens the tail above.
inline constexpr long kReceiveBuffer = 64L * 1024;
// A body kept in memory is reserved at its declared length, up to this, so it never grows by copies. Only
// address space is reserved: memory is taken as bytes arrive, and libcurl never delivers more than declared.
inline constexpr std::int64_t kMaxReserve = std::int64_t{1} << 30;

using RequestPtr = std::shared_ptr<HttpRequest>;
// Transfers libcurl reported done, with its result for each.
using FinishedTransfers = std::vector<std::pair<RequestPtr, CURLcode>>;

inline bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCaseAscii(text.substr(0, prefix.size()), prefix);
}

// Blanks around a header line or field, and the line end after it.
inline std::string_view TrimHeaderText(std::string_view s) { return TrimEnd(TrimStart(s, " \t"), " \t\r\n"); }

// The transfers of the process. Lists hold the owning references the engine keeps while a request runs.
struct HttpIoLoop {
    CURLM* multi = nullptr;
    std::vector<RequestPtr> active;     // running, in the order they were sent
    std::vector<RequestPtr> deferred;   // sent while libcurl was on the stack; added to the multi after it
    std::vector<RequestPtr> reap;       // ended where their transfer could not be released yet
    std::vector<RequestPtr> completed;  // ended; completion fires at the next pump
    // Transfers of a queue that ended in a wait but still hold streamed bytes: the pump finishes them.
    FinishedTransfers finishedInWait;
    std::vector<std::weak_ptr<HttpTransferQueue>> queues;  // every live queue, for ResetAll
    int curlDepth = 0;  // > 0 while inside libcurl, where multi calls are forbidden
    bool pumping = false;
    bool waiting = false;  // inside WaitForActivity: streamed transfers buffer rather than call back
    std::chrono::steady_clock::time_point waitDeadline;  // the wait takes bytes in until then
    std::int64_t pumpBudget = 0;                         // bytes the current pump may still take in
    bool waitedSincePump = false;  // the app waits between frames, so the wait resumes paused transfers
    ReleasedBuffers released;      // large buffers freed in the wait rather than in a frame
    std::string scratch;           // read buffer of streamed local reads
    size_t pendingTotal = 0;       // bytes in every request's pending_
    FileSync syncs;                // queued by SyncBetweenFrames; told at a pump
    Md5Lanes md5;                  // the body digests of every hashing request, side by side
};

// Never destroyed: requests that outlive main must not find it gone.
HttpIoLoop& IoLoop();
// The multi handle, made on first use; null when libcurl cannot be set up.
CURLM* Multi();

template <class F>
auto InCurl(F&& call) {
    auto& r = IoLoop();
    ++r.curlDepth;
    struct Leave {
        HttpIoLoop& r;
        ~Leave() { --r.curlDepth; }
    } leave{r};
    return call();
}

// A queue's side of a request's life: where it waits, when it holds one of the running slots, what starts
// when a slot frees.
struct HttpQueueAccess {
    static void Send(HttpRequest& q, const std::shared_ptr<HttpTransferQueue>& queue, int priority);
    static void Ended(HttpRequest& q);
    static void ChangePriority(HttpRequest& q, int priority);
    // Takes q out of the queue's waiting list; null when it is not there.
    static RequestPtr TakeWaiting(HttpTransferQueue& queue, const HttpRequest& q);
    static void StartWaiting(HttpTransferQueue& queue);
    static void AbortWaiting(HttpTransferQueue& queue);
    static void ForgetRunning(HttpTransferQueue& queue) { queue.running_ = 0; }
};

struct HttpRequest::Impl {
    static void RequireUnsent(const HttpRequest& q);
    static bool CanReleaseNow(const HttpRequest& q);
    // Frees the transfer; an aborted request lets go of its callbacks too (the others do after completion).
    static void Release(HttpRequest& q);
    // The body digest: bytes are fed as they are taken in, the digest is read once the body is complete.
    // Every request's body shares the loop's lanes, so parallel downloads are hashed together.
    static void Digest(HttpRequest& q, const char* data, size_t length);
    static void StartDigest(HttpRequest& q);
    static void FinishDigest(HttpRequest& q, bool keep);
    static void DropPending(HttpRequest& q);
    // The declared length is known once the first byte of the final response arrives.
    static void ReserveBody(HttpRequest& q);
    static void ClearCallbacks(HttpRequest& q);
    // The failure text of a body kept in memory that grew past SetMaxBodyBytes.
    static std::string TooLong(const HttpRequest& q);
    // Ends a running request; its completion (unless aborted) fires at the next pump.
    static void End(HttpRequest& q, HttpRequestState state, std::string error);
    static void FailFromCallback(HttpRequest& q, const char* what) noexcept;
    static void CallbackFailed(HttpRequest& q, const std::string& what);
    // Runs a user callback; an exception is logged and fails the request. False when it threw.
    template <class F>
    static bool Invoke(HttpRequest& q, F&& call) {
        std::string what;
        ++q.inCallback_;
        try {
            call();
            --q.inCallback_;
            return true;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
            what = "unknown exception";
        }
        --q.inCallback_;
        CallbackFailed(q, what);
        return false;
    }
    // OnResponse before the first chunk; false when the request ended inside it.
    static bool Announce(HttpRequest& q);
    static size_t Pause(HttpRequest& q);
    // Room for more bytes now: in the wait until its deadline, in a pump within its budget.
    static bool MayTakeIn(size_t length);
    static bool PendingHasRoom(const HttpRequest& q, size_t length);
    static bool WriteAll(int fd, const char* data, size_t length);
    static size_t Write(char* data, size_t size, size_t count, void* user) noexcept;
    static size_t Header(char* data, size_t size, size_t count, void* user) noexcept;
    static void Launch(HttpRequest& q);
    static void StartCurl(HttpRequest& q);
    static void AddToMulti(HttpRequest& q);
    static void StartLocal(HttpRequest& q);
    static void StepLocal(HttpRequest& q);
    // Hands over what arrived while the app waited; false when the request ended.
    static bool DeliverPending(HttpRequest& q);
    static void FinishCurl(HttpRequest& q, CURLcode code);
    static void FireCompletion(HttpRequest& q);
    static void Reap();
    static void AddDeferred();
    // Lets paused transfers go on where they have room again; libcurl may deliver held bytes right here.
    static void Resume();
    static void Pump();
    static void Wait(double maxSeconds);
    // A transfer of a queue that ended in the wait is finished here, not at the next pump, so that the
    // queue starts the next one while the wait goes on; its completion still fires at the pump. One still
    // holding streamed bytes, and every other transfer, the pump finishes. True when one was finished here.
    static bool FinishQueuedInWait();
    // Moves libcurl's done messages, matched to their requests, into `into`: before anything is released,
    // so a reused handle address can't mislead.
    static void TakeFinished(FinishedTransfers& into);
    static void ResetAll();
};

}  // namespace Engine
