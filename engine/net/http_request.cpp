// HTTP transfers on one process-wide libcurl multi handle, local file reads that answer the same way, and
// the frame pump that fires their callbacks.
#include "engine/net/http_request.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "engine/core/local_file.h"
#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/strings.h"
#include "engine/net/file_sync.h"
#include "engine/net/http_client.h"
#include "engine/net/http_transfer_queue.h"
#include "engine/net/md5_lanes.h"
#include "engine/net/released_buffers.h"

namespace Engine {
namespace {

constexpr std::int64_t kLocalChunk = 256 * 1024;
// A local read takes at most this much per request and frame, so a large file never stalls a frame.
constexpr std::int64_t kLocalBudgetPerPump = 4 * 1024 * 1024;
// Where the bytes go decides when they may come. A body kept in memory or written to a file takes bytes in
// whenever libcurl runs: mostly in the wait between frames, which can run until the next frame's deadline.
// Inside a frame's pump all transfers together take in at most kPumpBudget, so the frame stays short; a
// transfer past it pauses until the wait. A streamed body (OnData) buffers what arrives in the wait, at
// most kPendingCap per request and kPendingTotalCap in all, for its callback in the next pump; past either
// it pauses until that pump. (A pause resets libcurl's low-speed clock, so it only happens to transfers
// fast enough not to need that clock.)
constexpr std::int64_t kPumpBudget = 1024 * 1024;
constexpr size_t kPendingCap = 4 * 1024 * 1024;
constexpr size_t kPendingTotalCap = 16 * 1024 * 1024;
// How long before the frame's deadline the wait stops taking bytes in, and how much of one wait may go to
// returning released buffers to the system. A transfer told to pause still reads what its socket holds into
// libcurl's own buffer before the call returns; on a fast link that tail is mostly under a millisecond.
constexpr auto kWaitMargin = std::chrono::microseconds(1000);
constexpr auto kReleaseTimePerWait = std::chrono::milliseconds(4);
// libcurl's receive buffer. Measured on loopback against 16 and 32 KiB, 64 KiB moves a set of parallel
// downloads about a quarter faster (fewer reads and writes per byte); a larger one lengthens the tail above.
constexpr long kReceiveBuffer = 64 * 1024;
// A body kept in memory is reserved at its declared length, up to this, so it never grows by copies. Only
// address space is reserved: memory is taken as bytes arrive, and libcurl never delivers more than declared.
constexpr std::int64_t kMaxReserve = std::int64_t{1} << 30;

using RequestPtr = std::shared_ptr<HttpRequest>;

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCaseAscii(text.substr(0, prefix.size()), prefix);
}

// Blanks around a header line or field, and the line end after it.
std::string_view TrimHeaderText(std::string_view s) { return TrimEnd(TrimStart(s, " \t"), " \t\r\n"); }

// The transfers of the process. Lists hold the owning references the engine keeps while a request runs.
struct Registry {
    CURLM* multi = nullptr;
    std::vector<RequestPtr> active;     // running, in the order they were sent
    std::vector<RequestPtr> deferred;   // sent while libcurl was on the stack; added to the multi after it
    std::vector<RequestPtr> reap;       // ended where their transfer could not be released yet
    std::vector<RequestPtr> completed;  // ended; completion fires at the next pump
    // Transfers of a queue that ended in a wait but still hold streamed bytes: the pump finishes them.
    std::vector<std::pair<RequestPtr, CURLcode>> finishedInWait;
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

Registry& Reg() {
    // Never destroyed: requests that outlive main must not find it gone.
    static Registry* registry = new Registry;
    return *registry;
}

CURLM* Multi() {
    auto& r = Reg();
    if (!r.multi) {
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (initialised) r.multi = curl_multi_init();
    }
    return r.multi;
}

template <class F>
auto InCurl(F&& call) {
    auto& r = Reg();
    ++r.curlDepth;
    struct Leave {
        Registry& r;
        ~Leave() { --r.curlDepth; }
    } leave{r};
    return call();
}

void Erase(std::vector<RequestPtr>& list, const HttpRequest* request) {
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const RequestPtr& p) { return p.get() == request; }),
        list.end());
}

bool IsHttpUrl(std::string_view url) {
    return StartsWithIgnoreCase(url, "http://") || StartsWithIgnoreCase(url, "https://");
}

// "bytes=N-" or "bytes=N-M"; other forms (several ranges, suffix ranges) are served whole.
bool ParseRange(std::string_view value, std::int64_t& first, std::optional<std::int64_t>& last) {
    value = TrimHeaderText(value);
    if (!StartsWithIgnoreCase(value, "bytes=")) return false;
    value.remove_prefix(6);
    const size_t dash = value.find('-');
    if (dash == std::string_view::npos || dash == 0 || value.find(',') != std::string_view::npos)
        return false;
    const auto a = TrimHeaderText(value.substr(0, dash)), b = TrimHeaderText(value.substr(dash + 1));
    // from_chars reads nothing from an empty text and leaves first alone: a suffix range behind a blank.
    if (a.empty()) return false;
    if (std::from_chars(a.data(), a.data() + a.size(), first).ptr != a.data() + a.size() || first < 0)
        return false;
    if (b.empty()) {
        last.reset();
        return true;
    }
    std::int64_t end = 0;
    if (std::from_chars(b.data(), b.data() + b.size(), end).ptr != b.data() + b.size() || end < first)
        return false;
    last = end;
    return true;
}

std::string HttpErrorText(int status) {
    return "The requested URL returned error: " + std::to_string(status);
}

}  // namespace

// A queue's side of a request's life: where it waits, when it holds one of the running slots, what starts
// when a slot frees.
struct HttpQueueAccess {
    static void Send(HttpRequest& q, const std::shared_ptr<HttpTransferQueue>& queue, int priority);
    static void Ended(HttpRequest& q);
    static void StartWaiting(HttpTransferQueue& queue);
    static void AbortWaiting(HttpTransferQueue& queue);
    static void ForgetRunning(HttpTransferQueue& queue) { queue.running_ = 0; }
};

struct HttpRequest::Impl {
    static void RequireUnsent(const HttpRequest& q) {
        if (q.state_ != HttpRequestState::Created)
            throw std::logic_error("HttpRequest already sent: " + q.url_);
    }

    static bool CanReleaseNow(const HttpRequest& q) { return Reg().curlDepth == 0 && q.inCallback_ == 0; }

    // Frees the transfer; an aborted request lets go of its callbacks too (the others do after completion).
    static void Release(HttpRequest& q) {
        if (q.easy_) {
            auto* easy = static_cast<CURL*>(q.easy_);
            if (q.inMulti_ && Reg().multi) curl_multi_remove_handle(Reg().multi, easy);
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
        if (q.state_ == HttpRequestState::Aborted) ClearCallbacks(q);
    }

    // The body digest: bytes are fed as they are taken in, the digest is read once the body is complete.
    // Every request's body shares the registry's lanes, so parallel downloads are hashed together.
    static void Digest(HttpRequest& q, const char* data, size_t length) {
        if (q.md5Stream_) Reg().md5.Update(q.md5Stream_, data, length);
    }

    static void StartDigest(HttpRequest& q) {
        if (q.hashBody_) q.md5Stream_ = Reg().md5.Open();
    }

    static void FinishDigest(HttpRequest& q, bool keep) {
        const Md5Lanes::Stream stream = std::exchange(q.md5Stream_, 0);
        if (!stream) return;
        if (keep) {
            const auto digest = Reg().md5.Final(stream);
            q.bodyMd5_ = HexLower(std::span<const std::uint8_t>(digest.data(), digest.size()));
        } else {
            Reg().md5.Close(stream);
        }
    }

    static void DropPending(HttpRequest& q) {
        Reg().pendingTotal -= std::min(Reg().pendingTotal, q.pending_.size());
        q.pending_ = std::string();
    }

    // The declared length is known once the first byte of the final response arrives.
    static void ReserveBody(HttpRequest& q) {
        curl_off_t declared = -1;
        if (q.easy_)
            curl_easy_getinfo(static_cast<CURL*>(q.easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        if (declared > 0) q.body_.reserve(static_cast<size_t>(std::min<std::int64_t>(declared, kMaxReserve)));
    }

    static std::string TooLong(const HttpRequest& q) {
        return "the body of " + q.url_ + " exceeds " + std::to_string(q.maxBody_) + " bytes";
    }

    static void ClearCallbacks(HttpRequest& q) {
        q.onResponse_ = nullptr;
        q.onData_ = nullptr;
        q.onCompleted_ = nullptr;
    }

    // Ends a running request; its completion (unless aborted) fires at the next pump.
    static void End(HttpRequest& q, HttpRequestState state, std::string error) {
        if (q.isDone()) return;
        auto self = q.shared_from_this();
        auto& r = Reg();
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

    static void CallbackFailed(HttpRequest& q, const std::string& what) {
        Debug::LogError("HttpRequest: a callback of " + q.url_ + " threw: " + what);
        const std::string error = "callback threw: " + what;
        if (!q.isDone()) {
            End(q, HttpRequestState::Failed, error);
        } else if (q.state_ == HttpRequestState::Succeeded) {
            q.state_ = HttpRequestState::Failed;
            q.error_ = error;
        }
    }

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
    static bool Announce(HttpRequest& q) {
        if (!q.announced_) {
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

    static size_t Pause(HttpRequest& q) {
        q.paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }

    // Room for more bytes now: in the wait until its deadline, in a pump within its budget.
    static bool MayTakeIn(size_t length) {
        auto& r = Reg();
        if (r.waiting) return std::chrono::steady_clock::now() < r.waitDeadline;
        if (r.pumpBudget < static_cast<std::int64_t>(length)) return false;
        r.pumpBudget -= static_cast<std::int64_t>(length);
        return true;
    }

    static bool PendingHasRoom(const HttpRequest& q, size_t length) {
        return q.pending_.size() + length <= kPendingCap && Reg().pendingTotal + length <= kPendingTotalCap;
    }

    static bool WriteAll(int fd, const char* data, size_t length) {
        while (length > 0) {
            const ssize_t n = ::write(fd, data, length);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }

    static size_t Write(char* data, size_t size, size_t count, void* user) noexcept {
        auto& q = *static_cast<HttpRequest*>(user);
        const size_t length = size * count;
        try {
            if (q.isDone()) return 0;  // aborted or failed meanwhile: stop the transfer
            if (length == 0) return 0;
            auto& r = Reg();
            // Between frames a streamed body only buffers, so no callback runs outside the pump.
            if (q.onData_ && q.bodyFd_ < 0 && r.waiting) {
                if (!PendingHasRoom(q, length) || !MayTakeIn(length)) return Pause(q);
                Digest(q, data, length);
                q.pending_.append(data, length);
                r.pendingTotal += length;
                return length;
            }
            if (!MayTakeIn(length)) return Pause(q);
            if (q.bodyFd_ >= 0) {
                if (!WriteAll(q.bodyFd_, data, length)) {
                    End(q, HttpRequestState::Failed,
                        std::string("cannot write the body: ") + std::strerror(errno));
                    return 0;
                }
                Digest(q, data, length);
                q.received_ += static_cast<std::int64_t>(length);
                return length;
            }
            if (!q.onData_) {
                if (q.maxBody_ > 0 && q.received_ + static_cast<std::int64_t>(length) > q.maxBody_) {
                    End(q, HttpRequestState::Failed, TooLong(q));
                    return 0;
                }
                if (q.received_ == 0) ReserveBody(q);
                Digest(q, data, length);
                q.body_.append(data, length);
                q.received_ += static_cast<std::int64_t>(length);
                return length;
            }
            if (!Announce(q)) return 0;
            Digest(q, data, length);
            q.received_ += static_cast<std::int64_t>(length);
            if (!Invoke(q, [&] { q.onData_(q, std::string_view(data, length)); })) return 0;
            return q.isDone() ? 0 : length;
        } catch (const std::exception& e) {
            End(q, HttpRequestState::Failed, e.what());
        } catch (...) {
            End(q, HttpRequestState::Failed, "unknown exception");
        }
        return 0;
    }

    static size_t Header(char* data, size_t size, size_t count, void* user) noexcept {
        auto& q = *static_cast<HttpRequest*>(user);
        const size_t length = size * count;
        try {
            const std::string_view line = TrimHeaderText(std::string_view(data, length));
            if (line.substr(0, 5) == "HTTP/") {
                q.responseHeaders_.clear();  // a new response (after a redirect or a 100 Continue)
            } else if (const size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
                q.responseHeaders_.emplace_back(std::string(TrimHeaderText(line.substr(0, colon))),
                                                std::string(TrimHeaderText(line.substr(colon + 1))));
            }
            return length;
        } catch (...) {
            return 0;
        }
    }

    static void Launch(HttpRequest& q) {
        Reg().active.push_back(q.shared_from_this());
        if (IsHttpUrl(q.url_))
            StartCurl(q);
        else
            StartLocal(q);
    }

    static void StartCurl(HttpRequest& q) {
        CURL* easy = Multi() ? curl_easy_init() : nullptr;
        if (!easy) return End(q, HttpRequestState::Failed, "libcurl could not be initialised");
        q.easy_ = easy;
        q.errorBuffer_ = new char[CURL_ERROR_SIZE];
        q.errorBuffer_[0] = '\0';
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, q.errorBuffer_);
        curl_easy_setopt(easy, CURLOPT_URL, q.url_.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, q.maxRedirects_ > 0 ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(q.maxRedirects_));
        curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::Write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &q);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::Header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &q);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
        if (q.connectTimeout_ > 0)
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                             static_cast<long>(std::ceil(q.connectTimeout_ * 1000)));
        if (q.timeout_ > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(q.timeout_ * 1000)));
        if (q.lowSpeedLimit_ > 0 && q.lowSpeedTime_ > 0) {
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, q.lowSpeedLimit_);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                             std::max(1L, static_cast<long>(std::ceil(q.lowSpeedTime_))));
        }
        if (q.post_) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, q.postBody_.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(q.postBody_.size()));
        }
        curl_slist* list = nullptr;
        bool expect = false;
        for (const auto& [name, value] : q.requestHeaders_) {
            expect = expect || EqualsIgnoreCaseAscii(name, "Expect");
            list = curl_slist_append(list, (value.empty() ? name + ";" : name + ": " + value).c_str());
        }
        // A large POST would otherwise wait for "100 Continue" first.
        if (!expect) list = curl_slist_append(list, "Expect:");
        q.headerList_ = list;
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
        if (Reg().curlDepth > 0)
            Reg().deferred.push_back(q.shared_from_this());
        else
            AddToMulti(q);
    }

    static void AddToMulti(HttpRequest& q) {
        const CURLMcode code = curl_multi_add_handle(Reg().multi, static_cast<CURL*>(q.easy_));
        if (code != CURLM_OK) return End(q, HttpRequestState::Failed, curl_multi_strerror(code));
        q.inMulti_ = true;
    }

    static void StartLocal(HttpRequest& q) {
        q.local_ = true;
        const auto path = q.url_.empty() ? std::nullopt : LocalPathOfUrl(q.url_);
        if (!path) return End(q, HttpRequestState::Failed, "Unsupported URL: " + q.url_);
        const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            if (fd >= 0) ::close(fd);
            q.status_ = 404;
            return End(q, HttpRequestState::Failed, "Couldn't open file " + path->string());
        }
        q.localFd_ = fd;
        const std::int64_t size = info.st_size;
        std::int64_t first = 0;
        std::optional<std::int64_t> last;
        const auto range =
            std::find_if(q.requestHeaders_.begin(), q.requestHeaders_.end(),
                         [](const auto& h) { return EqualsIgnoreCaseAscii(h.first, "Range"); });
        if (range != q.requestHeaders_.end() && ParseRange(range->second, first, last)) {
            if (first >= size) {
                q.status_ = 416;
                q.responseHeaders_.emplace_back("Content-Range", "bytes */" + std::to_string(size));
                return End(q, HttpRequestState::Failed, HttpErrorText(416));
            }
            const std::int64_t end = std::min(last.value_or(size - 1), size - 1);
            if (::lseek(fd, first, SEEK_SET) != first)
                return End(q, HttpRequestState::Failed, "Couldn't read file " + path->string());
            q.status_ = 206;
            q.localRemaining_ = end - first + 1;
            q.responseHeaders_.emplace_back(
                "Content-Range",
                "bytes " + std::to_string(first) + "-" + std::to_string(end) + "/" + std::to_string(size));
        } else {
            q.status_ = 200;
            q.localRemaining_ = size;
        }
        q.responseHeaders_.emplace_back("Content-Length", std::to_string(q.localRemaining_));
        if (!q.onData_ && q.bodyFd_ < 0)
            q.body_.reserve(static_cast<size_t>(std::min(q.localRemaining_, kMaxReserve)));
    }

    static void StepLocal(HttpRequest& q) {
        if (!Announce(q)) return;
        std::int64_t budget = kLocalBudgetPerPump;
        auto& scratch = Reg().scratch;
        while (q.localRemaining_ > 0 && budget > 0 && !q.isDone()) {
            const std::int64_t want = std::min(kLocalChunk, q.localRemaining_);
            const bool inMemory = !q.onData_ && q.bodyFd_ < 0;
            if (inMemory && q.maxBody_ > 0 && q.received_ + q.localRemaining_ > q.maxBody_)
                return End(q, HttpRequestState::Failed, TooLong(q));
            char* target;
            if (!inMemory) {
                scratch.resize(static_cast<size_t>(want));
                target = scratch.data();
            } else {
                q.body_.resize(q.body_.size() + static_cast<size_t>(want));
                target = q.body_.data() + q.body_.size() - want;
            }
            ssize_t got;
            do got = ::read(q.localFd_, target, static_cast<size_t>(want));
            while (got < 0 && errno == EINTR);
            if (inMemory) q.body_.resize(q.body_.size() - want + std::max<ssize_t>(got, 0));
            if (got <= 0) {
                const std::string why = got < 0 ? std::strerror(errno) : "file ended early";
                return End(q, HttpRequestState::Failed, "Couldn't read file " + q.url_ + ": " + why);
            }
            if (q.bodyFd_ >= 0 && !WriteAll(q.bodyFd_, target, static_cast<size_t>(got)))
                return End(q, HttpRequestState::Failed,
                           std::string("cannot write the body: ") + std::strerror(errno));
            Digest(q, target, static_cast<size_t>(got));
            q.localRemaining_ -= got;
            q.received_ += got;
            budget -= got;
            if (q.onData_ && q.bodyFd_ < 0 &&
                !Invoke(q, [&] { q.onData_(q, std::string_view(target, static_cast<size_t>(got))); }))
                return;
        }
        if (!q.isDone() && q.localRemaining_ == 0) End(q, HttpRequestState::Succeeded, "");
    }

    // Hands over what arrived while the app waited; false when the request ended.
    static bool DeliverPending(HttpRequest& q) {
        if (q.pending_.empty()) return !q.isDone();
        if (!Announce(q)) return false;
        std::string chunk;
        chunk.swap(q.pending_);
        Reg().pendingTotal -= std::min(Reg().pendingTotal, chunk.size());
        q.received_ += static_cast<std::int64_t>(chunk.size());
        Invoke(q, [&] { q.onData_(q, chunk); });
        if (q.isDone()) return false;
        chunk.clear();
        q.pending_.swap(chunk);  // keeps the buffer for the next wait
        return true;
    }

    static void FinishCurl(HttpRequest& q, CURLcode code) {
        if (q.isDone()) return;
        long status = 0;
        curl_easy_getinfo(static_cast<CURL*>(q.easy_), CURLINFO_RESPONSE_CODE, &status);
        q.status_ = static_cast<int>(status);
        if (code == CURLE_OK) return End(q, HttpRequestState::Succeeded, "");
        std::string error = q.errorBuffer_ && q.errorBuffer_[0] ? q.errorBuffer_ : curl_easy_strerror(code);
        End(q, HttpRequestState::Failed, std::move(error));
    }

    static void FireCompletion(HttpRequest& q) {
        if (q.state_ != HttpRequestState::Aborted && !q.announced_) {
            q.announced_ = true;
            if (q.onResponse_ && q.status_ != 0) Invoke(q, [&] { q.onResponse_(q); });
        }
        auto done = std::move(q.onCompleted_);
        q.onCompleted_ = nullptr;
        if (done && q.state_ != HttpRequestState::Aborted) {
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

    static void Reap() {
        auto& r = Reg();
        auto pending = std::move(r.reap);
        r.reap.clear();
        for (auto& q : pending) {
            if (q->inCallback_ == 0)
                Release(*q);
            else
                r.reap.push_back(q);
        }
    }

    static void AddDeferred() {
        auto& r = Reg();
        auto pending = std::move(r.deferred);
        r.deferred.clear();
        for (auto& q : pending)
            if (!q->isDone()) AddToMulti(*q);
    }

    // Lets paused transfers go on where they have room again; libcurl may deliver held bytes right here.
    static void Resume() {
        auto& r = Reg();
        for (auto& q : std::vector<RequestPtr>(r.active)) {
            if (!q->paused_ || q->isDone() || !q->easy_) continue;
            if (q->onData_ && q->bodyFd_ < 0 && !PendingHasRoom(*q, 1)) continue;
            q->paused_ = false;
            InCurl([&] { return curl_easy_pause(static_cast<CURL*>(q->easy_), CURLPAUSE_CONT); });
        }
    }

    static void Pump() {
        auto& r = Reg();
        r.pumpBudget = kPumpBudget;
        const bool waited = std::exchange(r.waitedSincePump, false);
        // Left from a frame that had no wait after it: memory must not pile up. File syncs go on here too,
        // so a loop that never waits (or whose waits are too short) still sees them end.
        if (!waited) r.released.ReleaseAll();
        r.syncs.InPump();
        r.syncs.Tell();
        AddDeferred();
        if (r.multi) {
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
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(r.multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                for (auto& q : r.active)
                    if (q->easy_ == message->easy_handle) finished.emplace_back(q, message->data.result);
            }
            Reap();
            AddDeferred();
            for (auto& [q, code] : finished) FinishCurl(*q, code);
        }
        for (auto& q : std::vector<RequestPtr>(r.active))
            if (q->local_ && !q->isDone()) StepLocal(*q);
        auto completed = std::move(r.completed);
        r.completed.clear();
        for (auto& q : completed) FireCompletion(*q);
        Reap();
    }

    static void Wait(double maxSeconds) {
        auto& r = Reg();
        const auto now = std::chrono::steady_clock::now();
        const auto deadline = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(maxSeconds));
        // libcurl finishes the read loop it is in after a transfer pauses, so taking in stops a little
        // before the deadline; the rest of the wait is a plain sleep.
        const auto stopTaking = deadline - kWaitMargin;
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
        struct Leave {
            Registry& r;
            ~Leave() { r.waiting = false; }
        } leave{r};
        Resume();
        // A file sync that ends wakes the poll too, so the next queued one starts at once; the wait goes on
        // until network news (or libcurl's own timer) or its end.
        for (bool syncOnly = true; syncOnly;) {
            const auto left =
                std::chrono::duration<double, std::milli>(stopTaking - std::chrono::steady_clock::now());
            const int ms = std::max(0, static_cast<int>(std::ceil(left.count())));
            curl_waitfd syncEnded{r.syncs.WakeFd(), CURL_WAIT_POLLIN, 0};
            const unsigned watched = syncEnded.fd >= 0 ? 1 : 0;
            int events = 0;
            InCurl([&] { return curl_multi_poll(r.multi, &syncEnded, watched, ms, &events); });
            const bool syncEndedNow = watched && syncEnded.revents != 0;
            if (syncEndedNow) r.syncs.Collect();
            syncOnly = syncEndedNow && events <= 1 && ms > 0;
        }
        int running = 0;
        InCurl([&] { return curl_multi_perform(r.multi, &running); });
        if (FinishQueuedInWait()) InCurl([&] { return curl_multi_perform(r.multi, &running); });
    }

    // A transfer of a queue that ended in the wait is finished here, not at the next pump, so that the
    // queue starts the next one while the wait goes on; its completion still fires at the pump. One still
    // holding streamed bytes, and every other transfer, the pump finishes. True when one was finished here.
    static bool FinishQueuedInWait() {
        auto& r = Reg();
        std::vector<std::pair<RequestPtr, CURLcode>> finished;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(r.multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            for (auto& q : r.active)
                if (q->easy_ == message->easy_handle) finished.emplace_back(q, message->data.result);
        }
        bool any = false;
        for (auto& [q, code] : finished) {
            if (!q->queue_.expired() && q->pending_.empty()) {
                FinishCurl(*q, code);
                any = true;
            } else {
                r.finishedInWait.emplace_back(q, code);
            }
        }
        return any;
    }

    static void ResetAll() {
        auto& r = Reg();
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
                all.insert(all.end(), list->begin(), list->end());
                list->clear();
            }
            if (all.empty()) break;
            for (auto& q : all) {
                if (!q->isDone()) {
                    q->state_ = HttpRequestState::Aborted;
                    q->error_ = "aborted";
                }
                Release(*q);
                ClearCallbacks(*q);
            }
        }
        if (r.multi) curl_multi_cleanup(r.multi);
        r.multi = nullptr;
        r.scratch = std::string();
        r.pendingTotal = 0;
        r.released.ReleaseAll();
        r.syncs.Reset();
        // Requests that outlive the reset hold handles the lanes no longer know: closing them is harmless.
        r.md5.Reset();
    }
};

namespace {
const bool kReset = Statics::OnReset([] { HttpRequest::Impl::ResetAll(); }, Statics::Layer::Engine);
}

HttpRequest::HttpRequest(std::string url, bool post, std::string postBody)
    : url_(std::move(url)), post_(post), postBody_(std::move(postBody)) {}

HttpRequest::~HttpRequest() {
    Reg().pendingTotal -= std::min(Reg().pendingTotal, pending_.size());
    if (easy_) {
        if (inMulti_ && Reg().multi) curl_multi_remove_handle(Reg().multi, static_cast<CURL*>(easy_));
        curl_easy_cleanup(static_cast<CURL*>(easy_));
    }
    if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
    delete[] errorBuffer_;
    if (localFd_ >= 0) ::close(localFd_);
    Reg().md5.Close(md5Stream_);
}

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url), false, {}));
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, std::string body) {
    return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url), true, std::move(body)));
}

HttpRequest& HttpRequest::SetHeader(std::string name, std::string value) {
    Impl::RequireUnsent(*this);
    for (auto& [n, v] : requestHeaders_) {
        if (EqualsIgnoreCaseAscii(n, name)) {
            n = std::move(name);
            v = std::move(value);
            return *this;
        }
    }
    requestHeaders_.emplace_back(std::move(name), std::move(value));
    return *this;
}

HttpRequest& HttpRequest::SetConnectTimeout(double seconds) {
    Impl::RequireUnsent(*this);
    connectTimeout_ = seconds;
    return *this;
}

HttpRequest& HttpRequest::SetTimeout(double seconds) {
    Impl::RequireUnsent(*this);
    timeout_ = seconds;
    return *this;
}

HttpRequest& HttpRequest::SetLowSpeedTimeout(long bytesPerSecond, double seconds) {
    Impl::RequireUnsent(*this);
    lowSpeedLimit_ = bytesPerSecond;
    lowSpeedTime_ = seconds;
    return *this;
}

HttpRequest& HttpRequest::SetMaxBodyBytes(std::int64_t bytes) {
    Impl::RequireUnsent(*this);
    maxBody_ = std::max<std::int64_t>(0, bytes);
    return *this;
}

HttpRequest& HttpRequest::SetMaxRedirects(int count) {
    Impl::RequireUnsent(*this);
    maxRedirects_ = std::max(0, count);
    return *this;
}

HttpRequest& HttpRequest::OnResponse(Callback callback) {
    Impl::RequireUnsent(*this);
    onResponse_ = std::move(callback);
    return *this;
}

HttpRequest& HttpRequest::OnData(DataCallback callback) {
    Impl::RequireUnsent(*this);
    onData_ = std::move(callback);
    return *this;
}

HttpRequest& HttpRequest::WriteBodyTo(int fileDescriptor) {
    Impl::RequireUnsent(*this);
    bodyFd_ = fileDescriptor;
    return *this;
}

HttpRequest& HttpRequest::HashBody() {
    Impl::RequireUnsent(*this);
    hashBody_ = true;
    return *this;
}

HttpRequest& HttpRequest::OnCompleted(Callback callback) {
    Impl::RequireUnsent(*this);
    onCompleted_ = std::move(callback);
    return *this;
}

void HttpRequest::Send() { SendIn(nullptr); }

void HttpRequest::SendIn(const std::shared_ptr<HttpTransferQueue>& queue, int priority) {
    if (state_ == HttpRequestState::Aborted) return;
    Impl::RequireUnsent(*this);
    state_ = HttpRequestState::Running;
    Impl::StartDigest(*this);
    if (queue)
        HttpQueueAccess::Send(*this, queue, priority);
    else
        Impl::Launch(*this);
}

void HttpQueueAccess::Send(HttpRequest& q, const std::shared_ptr<HttpTransferQueue>& queue, int priority) {
    q.queue_ = queue;
    q.queued_ = true;
    q.queuePriority_ = priority;
    queue->waiting_.emplace(priority, q.shared_from_this());  // behind the waiting ones of equal priority
    StartWaiting(*queue);
}

void HttpQueueAccess::Ended(HttpRequest& q) {
    const auto queue = q.queue_.lock();
    q.queue_.reset();
    if (!queue) return;
    if (std::exchange(q.queued_, false)) {
        const auto [first, last] = queue->waiting_.equal_range(q.queuePriority_);
        for (auto it = first; it != last; ++it) {
            if (it->second.get() != &q) continue;
            queue->waiting_.erase(it);  // the caller holds a reference: q lives on
            break;
        }
        return;
    }
    // Sent into the queue and no longer waiting there: it held one of the running slots.
    --queue->running_;
    StartWaiting(*queue);
}

void HttpQueueAccess::StartWaiting(HttpTransferQueue& queue) {
    // A start that fails ends its request at once, which lands back here: the loop below goes on instead.
    if (queue.starting_) return;
    queue.starting_ = true;
    struct Leave {
        HttpTransferQueue& queue;
        ~Leave() { queue.starting_ = false; }
    } leave{queue};
    while (queue.running_ < queue.capacity_ && !queue.waiting_.empty()) {
        const auto first = queue.waiting_.begin();
        const RequestPtr q = std::move(first->second);
        queue.waiting_.erase(first);
        q->queued_ = false;
        ++queue.running_;
        HttpRequest::Impl::Launch(*q);
    }
}

void HttpQueueAccess::AbortWaiting(HttpTransferQueue& queue) {
    auto waiting = std::move(queue.waiting_);
    queue.waiting_.clear();
    for (auto& [priority, q] : waiting) {
        q->queued_ = false;
        q->queue_.reset();
        q->Abort();
    }
}

std::shared_ptr<HttpTransferQueue> HttpTransferQueue::Create(int capacity) {
    std::shared_ptr<HttpTransferQueue> queue(new HttpTransferQueue(capacity));
    auto& queues = Reg().queues;
    std::erase_if(queues, [](const auto& weak) { return weak.expired(); });
    queues.push_back(queue);
    return queue;
}

HttpTransferQueue::HttpTransferQueue(int capacity) : capacity_(std::max(0, capacity)) {}

HttpTransferQueue::~HttpTransferQueue() { HttpQueueAccess::AbortWaiting(*this); }

void HttpTransferQueue::SetCapacity(int capacity) {
    capacity_ = std::max(0, capacity);
    HttpQueueAccess::StartWaiting(*this);
}

void HttpRequest::Abort() {
    if (state_ == HttpRequestState::Created) {
        state_ = HttpRequestState::Aborted;
        error_ = "aborted";
        Impl::ClearCallbacks(*this);
    } else if (isDone()) {
        // Finished but perhaps not yet told: the owner no longer wants to hear.
        announced_ = true;
        onCompleted_ = nullptr;
    } else {
        Impl::End(*this, HttpRequestState::Aborted, "aborted");
    }
}

std::optional<std::string> HttpRequest::ResponseHeader(std::string_view name) const {
    for (const auto& [n, v] : responseHeaders_)
        if (EqualsIgnoreCaseAscii(n, name)) return v;
    return std::nullopt;
}

namespace Http {

void Pump() {
    auto& r = Reg();
    if (r.pumping || r.curlDepth > 0) return;
    r.pumping = true;
    struct Leave {
        Registry& r;
        ~Leave() { r.pumping = false; }
    } leave{r};
    HttpRequest::Impl::Pump();
}

void ReleaseBetweenFrames(std::string buffer) { Reg().released.Add(std::move(buffer)); }

void SyncBetweenFrames(std::string path, std::function<void(bool synced)> done) {
    Reg().syncs.Queue(std::move(path), std::move(done));
}

void WaitForActivity(double maxSeconds) {
    if (maxSeconds <= 0) return;
    auto& r = Reg();
    if (r.pumping || r.curlDepth > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(maxSeconds));
        return;
    }
    if (!r.multi) {
        // No transfer ever ran over the network; released buffers (of local reads) still go here.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
        r.released.ReleaseSome(std::chrono::time_point_cast<std::chrono::steady_clock::duration>(deadline));
        r.syncs.InWait(std::chrono::time_point_cast<std::chrono::steady_clock::duration>(deadline));
        r.waitedSincePump = true;
        r.syncs.SleepUntil(std::chrono::time_point_cast<std::chrono::steady_clock::duration>(deadline));
        return;
    }
    HttpRequest::Impl::Wait(maxSeconds);
}

}  // namespace Http
}  // namespace Engine
