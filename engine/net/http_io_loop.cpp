// The process's I/O loop: the frame pump that fires callbacks, the wait between frames that moves bytes,
// how a transfer ends and is released, and the reset between tests.
#include "engine/net/http_io_loop.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/net/http_client.h"
#include "engine/net/http_transfer_queue.h"

namespace Engine {
namespace {

void Erase(std::vector<RequestPtr>& list, const HttpRequest* request) {
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const RequestPtr& p) { return p.get() == request; }),
        list.end());
}

bool IsHttpUrl(std::string_view url) {
    return StartsWithIgnoreCase(url, "http://") || StartsWithIgnoreCase(url, "https://");
}

const bool kReset = Statics::OnReset([] { HttpRequest::Impl::ResetAll(); }, Statics::Layer::Engine);

}  // namespace

// Allocated once and never deleted, so destructors of static objects can still reach it while the
// process exits.
HttpIoLoop& IoLoop() {
    static HttpIoLoop* loop = new HttpIoLoop;
    return *loop;
}

// Creates the multi handle on first use, and again after ResetAll has cleared it. The global
// set-up runs once per process and its result is kept: after a failure this returns null each
// time, and StartCurl fails the request.
CURLM* Multi() {
    auto& r = IoLoop();
    if (!r.multi) {
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (initialised) r.multi = curl_multi_init();
    }
    return r.multi;
}

// A handle can't be cleaned up while libcurl is running one of its callbacks, and a request's own
// callback can't be destroyed while it executes. End puts such a request in reap instead.
bool HttpRequest::Impl::CanReleaseNow(const HttpRequest& q) {
    return IoLoop().curlDepth == 0 && q.inCallback_ == 0;
}

// Frees what the request holds, and clears each field so that a second call finds nothing to do.
// The handle leaves the multi before its cleanup, and the header list and error buffer go after
// it, because the handle points to both.
void HttpRequest::Impl::Release(HttpRequest& q) {
    if (q.easy_) {
        auto* easy = static_cast<CURL*>(q.easy_);
        if (q.inMulti_ && IoLoop().multi) curl_multi_remove_handle(IoLoop().multi, easy);
        curl_easy_cleanup(easy);
        q.easy_ = nullptr;
        q.inMulti_ = false;
    }
    if (q.headerList_) curl_slist_free_all(static_cast<curl_slist*>(q.headerList_));
    q.headerList_ = nullptr;
    delete[] q.errorBuffer_;
    q.errorBuffer_ = nullptr;
    if (q.localFd_ >= 0) ::close(q.localFd_);
    q.localFd_ = -1;
    DropPending(q);
    FinishDigest(q, false);
    // An aborted request never reaches FireCompletion, so its callbacks, and whatever they
    // capture, are dropped here. In other states onCompleted_ is still to run.
    if (q.state_ == HttpRequestState::Aborted) ClearCallbacks(q);
}

void HttpRequest::Impl::Digest(HttpRequest& q, const char* data, size_t length) {
    if (q.md5Stream_) IoLoop().md5.Update(q.md5Stream_, data, length);
}

void HttpRequest::Impl::StartDigest(HttpRequest& q) {
    if (q.hashBody_) q.md5Stream_ = IoLoop().md5.Open();
}

// The exchange makes the first call count: on success End calls with keep set and stores the
// digest, and the later call from Release finds 0 and returns.
void HttpRequest::Impl::FinishDigest(HttpRequest& q, bool keep) {
    const Md5Lanes::Stream stream = std::exchange(q.md5Stream_, 0);
    if (!stream) return;
    if (keep) {
        const auto digest = IoLoop().md5.Final(stream);
        q.bodyMd5_ = HexLower(std::span<const std::uint8_t>(digest.data(), digest.size()));
    } else {
        IoLoop().md5.Close(stream);
    }
}

void HttpRequest::Impl::DropPending(HttpRequest& q) {
    // Clamped because ResetAll sets the total to 0 while a request may still hold bytes; a plain
    // subtraction would wrap around to a huge value.
    IoLoop().pendingTotal -= std::min(IoLoop().pendingTotal, q.pending_.size());
    q.pending_ = std::string();
}

std::string HttpRequest::Impl::TooLong(const HttpRequest& q) {
    return "the body of " + q.url_ + " exceeds " + std::to_string(q.maxBody_) + " bytes";
}

void HttpRequest::Impl::ClearCallbacks(HttpRequest& q) {
    q.onResponse_ = nullptr;
    q.onData_ = nullptr;
    q.onCompleted_ = nullptr;
}

// The first outcome wins; later calls change nothing. No callback of the request is fired here:
// completed holds it for FireCompletion in a pump, and an aborted request is not put there at all.
void HttpRequest::Impl::End(HttpRequest& q, HttpRequestState state, std::string error) {
    if (q.isDone()) return;
    // Keeps the request alive while the lists below drop their references, one of which may be the
    // last.
    auto self = q.shared_from_this();
    auto& r = IoLoop();
    q.state_ = state;
    q.error_ = std::move(error);
    FinishDigest(q, state == HttpRequestState::Succeeded);
    Erase(r.active, &q);
    Erase(r.deferred, &q);
    HttpQueueAccess::Ended(q);
    if (state != HttpRequestState::Aborted) r.completed.push_back(self);
    if (CanReleaseNow(q))
        Release(q);
    else
        r.reap.push_back(self);
}

// A running request fails, and one that had succeeded is turned into a failure. One that already
// failed or was aborted keeps its first state and error.
void HttpRequest::Impl::CallbackFailed(HttpRequest& q, const std::string& what) {
    Debug::LogError("HttpRequest: a callback of " + q.url_ + " threw: " + what);
    const std::string error = "callback threw: " + what;
    if (!q.isDone()) {
        End(q, HttpRequestState::Failed, error);
    } else if (q.state_ == HttpRequestState::Succeeded) {
        q.state_ = HttpRequestState::Failed;
        q.error_ = error;
    }
}

bool HttpRequest::Impl::Announce(HttpRequest& q) {
    if (!q.announced_) {
        // Set before the callback runs, so nothing that happens inside it can announce the
        // response a second time.
        q.announced_ = true;
        if (q.easy_) {
            long code = 0;
            curl_easy_getinfo(static_cast<CURL*>(q.easy_), CURLINFO_RESPONSE_CODE, &code);
            q.status_ = static_cast<int>(code);
        }
        if (q.onResponse_ && q.status_ != 0) Invoke(q, [&] { q.onResponse_(q); });
    }
    return !q.isDone();
}

// write may take only part of the data: of 10 bytes it may accept 4, and the loop goes on with the
// other 6. An interrupted call is repeated; a result of 0 counts as failure, as the loop might
// otherwise never end.
bool HttpRequest::Impl::WriteAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

void HttpRequest::Impl::Launch(HttpRequest& q) {
    // Listed before it starts, because starting can fail at once and End then has to find it here
    // to remove it.
    IoLoop().active.push_back(q.shared_from_this());
    if (IsHttpUrl(q.url_))
        StartCurl(q);
    else
        StartLocal(q);
}

bool HttpRequest::Impl::DeliverPending(HttpRequest& q) {
    if (q.pending_.empty()) return !q.isDone();
    if (!Announce(q)) return false;
    std::string chunk;
    // The bytes move to a local string before the callback sees them. If the callback ends the
    // request, Release empties pending_ without touching the text being read, and the total is not
    // reduced twice.
    chunk.swap(q.pending_);
    IoLoop().pendingTotal -= std::min(IoLoop().pendingTotal, chunk.size());
    q.received_ += static_cast<std::int64_t>(chunk.size());
    Invoke(q, [&] { q.onData_(q, chunk); });
    if (q.isDone()) return false;
    chunk.clear();
    q.pending_.swap(chunk);  // keeps the buffer for the next wait
    return true;
}

// Runs the last callbacks of a request that has ended. A response without a body never passed
// through Announce, so its onResponse_ comes first here.
void HttpRequest::Impl::FireCompletion(HttpRequest& q) {
    if (q.state_ != HttpRequestState::Aborted && !q.announced_) {
        q.announced_ = true;
        if (q.onResponse_ && q.status_ != 0) Invoke(q, [&] { q.onResponse_(q); });
    }
    // Moved out before the call, so it can run only once.
    auto done = std::move(q.onCompleted_);
    q.onCompleted_ = nullptr;
    if (done && q.state_ != HttpRequestState::Aborted) {
        // While this is above 0, Reap leaves the request alone, even if the callback gets there.
        ++q.inCallback_;
        try {
            done(q);
        } catch (const std::exception& e) {
            Debug::LogError("HttpRequest: a callback of " + q.url_ + " threw: " + e.what());
        } catch (...) {
            Debug::LogError("HttpRequest: a callback of " + q.url_ + " threw: unknown exception");
        }
        --q.inCallback_;
    }
    if (q.inCallback_ == 0) ClearCallbacks(q);
}

void HttpRequest::Impl::Reap() {
    auto& r = IoLoop();
    // Worked on as a separate list, since requests still inside a callback go back into r.reap for
    // a later round.
    auto pending = std::move(r.reap);
    r.reap.clear();
    for (auto& q : pending) {
        if (q->inCallback_ == 0)
            Release(*q);
        else
            r.reap.push_back(q);
    }
}

void HttpRequest::Impl::AddDeferred() {
    auto& r = IoLoop();
    // Taken out first, because a failed AddToMulti calls End, which erases from r.deferred and
    // would disturb this loop.
    auto pending = std::move(r.deferred);
    r.deferred.clear();
    for (auto& q : pending)
        if (!q->isDone()) AddToMulti(*q);
}

void HttpRequest::Impl::Resume() {
    auto& r = IoLoop();
    // A copy, because unpausing can call Write at once, and a request that ends there is erased
    // from active.
    for (auto& q : std::vector<RequestPtr>(r.active)) {
        if (!q->paused_ || q->isDone() || !q->easy_) continue;
        if (q->onData_ && q->bodyFd_ < 0 && !PendingHasRoom(*q, 1)) continue;
        // Cleared before the call: libcurl may deliver the held chunk inside curl_easy_pause, and
        // Write may pause again. Clearing it afterwards would lose that, and the transfer would
        // never be resumed.
        q->paused_ = false;
        InCurl([&] { return curl_easy_pause(static_cast<CURL*>(q->easy_), CURLPAUSE_CONT); });
    }
}

void HttpRequest::Impl::Pump() {
    auto& r = IoLoop();
    r.pumpBudget = kPumpBudget;
    const bool waited = std::exchange(r.waitedSincePump, false);
    // Left from a frame that had no wait after it: memory must not pile up. File syncs go on here too,
    // so a loop that never waits (or whose waits are too short) still sees them end.
    if (!waited) r.released.ReleaseAll();
    r.syncs.InPump();
    r.syncs.Tell();
    AddDeferred();
    if (r.multi) {
        // Bytes buffered in the wait are older than anything the perform below brings, so they
        // must reach onData_ first. It also empties the buffers of transfers that finished in the
        // wait, before FinishCurl ends them.
        for (auto& q : std::vector<RequestPtr>(r.active)) DeliverPending(*q);
        // A transfer paused for the wait goes on in the wait, where its bytes cost no frame time; only a
        // loop that never waits has the pump resume it, a budget at a time.
        if (!waited) Resume();
        int running = 0;
        InCurl([&] { return curl_multi_perform(r.multi, &running); });
        // Resolve messages to requests before anything is released, so a reused handle address can't
        // mislead.
        auto finished = std::move(r.finishedInWait);
        r.finishedInWait.clear();
        TakeFinished(finished);
        Reap();
        // Takes up requests that callbacks started during the perform above, so they don't have to
        // wait for the next pump.
        AddDeferred();
        for (auto& [q, code] : finished) FinishCurl(*q, code);
    }
    for (auto& q : std::vector<RequestPtr>(r.active))
        if (q->local_ && !q->isDone()) StepLocal(*q);
    // Taken out as a batch: a request that ends inside one of these callbacks is told in the next
    // pump.
    auto completed = std::move(r.completed);
    r.completed.clear();
    for (auto& q : completed) FireCompletion(*q);
    Reap();
}

// Splits the wait in order: releasing buffers, handing over file syncs, then polling and taking in
// bytes until stopTaking.
void HttpRequest::Impl::Wait(double maxSeconds) {
    auto& r = IoLoop();
    const auto now = std::chrono::steady_clock::now();
    const auto deadline = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(maxSeconds));
    // libcurl finishes the read loop it is in after a transfer pauses, so taking in stops a little
    // before the deadline; the rest of the wait is a plain sleep.
    const auto stopTaking = deadline - kWaitMargin;
    // Too short to take anything in. waitedSincePump stays as it was, so if no longer wait happens
    // the next pump resumes paused transfers itself.
    if (now >= stopTaking) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    r.released.ReleaseSome(std::min(stopTaking, now + kReleaseTimePerWait));
    r.syncs.InWait(stopTaking);
    // Bytes taken in here go to memory, to files or to the streamed buffers; no callback runs.
    r.waiting = true;
    r.waitedSincePump = true;
    r.waitDeadline = stopTaking;
    // Clears the flag on every way out, exceptions included; left set, it would make Write buffer
    // streamed bodies in the pump as well.
    struct Leave {
        HttpIoLoop& r;
        ~Leave() { r.waiting = false; }
    } leave{r};
    // Must follow the waiting flag and the deadline: libcurl may call Write from inside Resume,
    // and Write has to see that no callback may run.
    Resume();
    // A file sync that ends wakes the poll too, so the next queued one starts at once; the wait goes on
    // until network news (or libcurl's own timer) or its end.
    for (bool syncOnly = true; syncOnly;) {
        const auto left =
            std::chrono::duration<double, std::milli>(stopTaking - std::chrono::steady_clock::now());
        // Rounded up so that 0.4 ms left polls for 1 ms instead of spinning with 0. Time already
        // past gives a negative number, which becomes 0.
        const int ms = std::max(0, static_cast<int>(std::ceil(left.count())));
        curl_waitfd syncEnded{r.syncs.WakeFd(), CURL_WAIT_POLLIN, 0};
        // WakeFd gives -1 when no sync is under way; the count of 0 then makes libcurl ignore the
        // entry.
        const unsigned watched = syncEnded.fd >= 0 ? 1 : 0;
        int events = 0;
        InCurl([&] { return curl_multi_poll(r.multi, &syncEnded, watched, ms, &events); });
        const bool syncEndedNow = watched && syncEnded.revents != 0;
        if (syncEndedNow) r.syncs.Collect();
        // events counts the sync's descriptor too: 1 means only the sync woke the poll and the
        // wait goes on, 2 means a socket has news as well and the loop ends.
        syncOnly = syncEndedNow && events <= 1 && ms > 0;
    }
    int running = 0;
    InCurl([&] { return curl_multi_perform(r.multi, &running); });
    if (FinishQueuedInWait()) InCurl([&] { return curl_multi_perform(r.multi, &running); });
}

// libcurl hands out each message only once, so whoever calls this must act on the results or store
// them. The pairs hold references, which keep the requests alive. A handle that matches no active
// request is skipped.
void HttpRequest::Impl::TakeFinished(FinishedTransfers& into) {
    auto& r = IoLoop();
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(r.multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        for (auto& q : r.active)
            if (q->easy_ == message->easy_handle) into.emplace_back(q, message->data.result);
    }
}

// Ends transfers that belong to a live queue without waiting for the pump; their completion
// callbacks still run there. Returns whether it ended any, in which case Wait performs once more.
bool HttpRequest::Impl::FinishQueuedInWait() {
    auto& r = IoLoop();
    FinishedTransfers finished;
    TakeFinished(finished);
    bool any = false;
    for (auto& [q, code] : finished) {
        // A request with buffered bytes must not end yet: Release would drop them before onData_
        // saw them. It goes to finishedInWait, and the pump delivers first and finishes it
        // afterwards.
        if (!q->queue_.expired() && q->pending_.empty()) {
            FinishCurl(*q, code);
            any = true;
        } else {
            r.finishedInWait.emplace_back(q, code);
        }
    }
    return any;
}

void HttpRequest::Impl::ResetAll() {
    auto& r = IoLoop();
    r.finishedInWait.clear();
    for (auto& weak : std::exchange(r.queues, {})) {
        if (const auto queue = weak.lock()) {
            HttpQueueAccess::AbortWaiting(*queue);
            HttpQueueAccess::ForgetRunning(*queue);
        }
    }
    // Dropping callbacks may run destructors that touch other requests, so work on lists taken out.
    for (int round = 0; round < 8; ++round) {
        std::vector<RequestPtr> all;
        for (auto* list : {&r.active, &r.deferred, &r.reap, &r.completed}) {
            // A request can be in two lists at once, such as active and deferred; its second
            // Release finds nothing left to free.
            all.insert(all.end(), list->begin(), list->end());
            list->clear();
        }
        if (all.empty()) break;
        for (auto& q : all) {
            if (!q->isDone()) {
                // Set directly instead of through End, which would run the queue's bookkeeping and
                // erase from the lists being emptied.
                q->state_ = HttpRequestState::Aborted;
                q->error_ = "aborted";
            }
            Release(*q);
            ClearCallbacks(*q);
        }
    }
    // Comes after the loop, so that Release can still take the easy handles out of the multi.
    if (r.multi) curl_multi_cleanup(r.multi);
    r.multi = nullptr;
    r.scratch = std::string();
    r.pendingTotal = 0;
    r.released.ReleaseAll();
    r.syncs.Reset();
    // Requests that outlive the reset hold handles the lanes no longer know: closing them is harmless.
    r.md5.Reset();
}

namespace Http {

void Pump() {
    auto& r = IoLoop();
    // A callback that calls Pump comes back at once: neither the pump nor libcurl can be entered
    // again from inside itself.
    if (r.pumping || r.curlDepth > 0) return;
    r.pumping = true;
    struct Leave {
        HttpIoLoop& r;
        ~Leave() { r.pumping = false; }
    } leave{r};
    HttpRequest::Impl::Pump();
}

void ReleaseBetweenFrames(std::string buffer) { IoLoop().released.Add(std::move(buffer)); }

void SyncBetweenFrames(std::string path, std::function<void(bool synced)> done) {
    IoLoop().syncs.Queue(std::move(path), std::move(done));
}

void RemoveBetweenFrames(std::string path, std::function<void(bool removed)> done) {
    IoLoop().syncs.QueueRemoval(std::move(path), std::move(done));
}

void WaitForActivity(double maxSeconds) {
    if (maxSeconds <= 0) return;
    auto& r = IoLoop();
    // Inside a callback no transfer can be advanced, so this only sleeps for the time asked.
    if (r.pumping || r.curlDepth > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(maxSeconds));
        return;
    }
    if (!r.multi) {
        // No transfer ever ran over the network; released buffers (of local reads) still go here.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
        r.released.ReleaseSome(std::chrono::time_point_cast<std::chrono::steady_clock::duration>(deadline));
        r.syncs.InWait(std::chrono::time_point_cast<std::chrono::steady_clock::duration>(deadline));
        // Tells the next pump that a wait took place, so it does not release all remaining buffers
        // during the frame.
        r.waitedSincePump = true;
        r.syncs.SleepUntil(std::chrono::time_point_cast<std::chrono::steady_clock::duration>(deadline));
        return;
    }
    HttpRequest::Impl::Wait(maxSeconds);
}

}  // namespace Http

}  // namespace Engine
