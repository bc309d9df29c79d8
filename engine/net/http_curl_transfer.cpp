// libcurl's side of a transfer: setting up its easy handle, the write and header callbacks that take the
// body in (to memory, a file or the streamed buffers) and reading its outcome.
#include "engine/net/http_io_loop.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace Engine {

// Reserves memory for a body kept in memory, so its appends don't regrow the buffer again and
// again. When the length is unknown, declared is -1 and nothing is reserved. A declared length is
// capped at kMaxReserve, so a huge claim in a header can't claim that much memory before a byte
// arrives.
void HttpRequest::Impl::ReserveBody(HttpRequest& q) {
    curl_off_t declared = -1;
    if (q.easy_)
        curl_easy_getinfo(static_cast<CURL*>(q.easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    if (declared > 0) q.body_.reserve(static_cast<size_t>(std::min<std::int64_t>(declared, kMaxReserve)));
}

// Returning the pause value tells libcurl that none of the chunk was taken: it keeps the bytes and
// offers them again once Resume lifts the pause. A caller must therefore pause before it hashes,
// counts or stores any of the chunk.
size_t HttpRequest::Impl::Pause(HttpRequest& q) {
    q.paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
}

// Two limits, one for each place libcurl runs in. In the wait it is time: chunks are taken until
// waitDeadline. In the pump it is bytes: with 20000 left, a chunk of 16384 passes and leaves 3616,
// so the next one of 16384 is refused and costs nothing.
bool HttpRequest::Impl::MayTakeIn(size_t length) {
    auto& r = IoLoop();
    if (r.waiting) return std::chrono::steady_clock::now() < r.waitDeadline;
    if (r.pumpBudget < static_cast<std::int64_t>(length)) return false;
    r.pumpBudget -= static_cast<std::int64_t>(length);
    return true;
}

// Both caps must hold: one for this request's buffer, one for the buffers of all requests
// together. Resume asks with a length of 1, meaning room for anything at all.
bool HttpRequest::Impl::PendingHasRoom(const HttpRequest& q, size_t length) {
    return q.pending_.size() + length <= kPendingCap && IoLoop().pendingTotal + length <= kPendingTotalCap;
}

// Any return other than length (or the pause value) makes libcurl stop the transfer with a write
// error, so each failure path ends in 0. Exceptions are caught here because they must not unwind
// through libcurl's C code.
size_t HttpRequest::Impl::Write(char* data, size_t size, size_t count, void* user) noexcept {
    auto& q = *static_cast<HttpRequest*>(user);
    const size_t length = size * count;
    try {
        if (q.isDone()) return 0;  // aborted or failed meanwhile: stop the transfer
        if (length == 0) return 0;
        auto& r = IoLoop();
        // Between frames a streamed body only buffers, so no callback runs outside the pump.
        if (q.onData_ && q.bodyFd_ < 0 && r.waiting) {
            // These checks come before Digest: a paused chunk is delivered again and would
            // otherwise be hashed twice.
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
            // Checked before the append, so the body never grows past the limit: with a limit of
            // 100 and 90 received, a chunk of 20 fails the request and body_ stays at 90. A limit
            // of 0 means none.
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
        // onResponse_ has to run before the first onData_, and it may end the request; then this
        // chunk is not delivered.
        if (!Announce(q)) return 0;
        Digest(q, data, length);
        q.received_ += static_cast<std::int64_t>(length);
        if (!Invoke(q, [&] { q.onData_(q, std::string_view(data, length)); })) return 0;
        // The callback may have aborted the request; 0 then stops the transfer.
        return q.isDone() ? 0 : length;
    } catch (const std::exception& e) {
        FailFromCallback(q, e.what());
    } catch (...) {
        FailFromCallback(q, "unknown exception");
    }
    return 0;
}

// Ends the request from inside libcurl's callback, which must not throw: building the error text can.
void HttpRequest::Impl::FailFromCallback(HttpRequest& q, const char* what) noexcept {
    try {
        End(q, HttpRequestState::Failed, what);
    } catch (...) {
        // No memory left even for the text: the transfer stops on the 0 returned, and ends as failed.
    }
}

// Called by libcurl once per header line. The untrimmed length is returned, since a smaller number
// would stop the transfer. The blank line that closes the headers has no colon and is passed over.
size_t HttpRequest::Impl::Header(char* data, size_t size, size_t count, void* user) noexcept {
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

// Expects the request to be in the active list already, as Launch arranges, because an End on
// failure takes it out again.
void HttpRequest::Impl::StartCurl(HttpRequest& q) {
    CURL* easy = Multi() ? curl_easy_init() : nullptr;
    if (!easy) return End(q, HttpRequestState::Failed, "libcurl could not be initialised");
    q.easy_ = easy;
    // libcurl keeps this pointer and writes to it until the handle is cleaned up, so Release
    // deletes the buffer only after that.
    q.errorBuffer_ = new char[CURL_ERROR_SIZE];
    q.errorBuffer_[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, q.errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_URL, q.url_.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, q.maxRedirects_ > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(q.maxRedirects_));
    // A status of 400 or more ends the transfer with an error, which FinishCurl turns into Failed.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &q);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::Header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &q);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    // Rounded up because 0 would select libcurl's default instead of a short limit: 0.0004 s is
    // 0.4 ms and becomes 1 ms.
    if (q.connectTimeout_ > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::ceil(q.connectTimeout_ * 1000)));
    if (q.timeout_ > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(q.timeout_ * 1000)));
    if (q.lowSpeedLimit_ > 0 && q.lowSpeedTime_ > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, q.lowSpeedLimit_);
        // libcurl counts whole seconds here: 2.3 becomes 3, and 0.2 becomes 1.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                         std::max(1L, static_cast<long>(std::ceil(q.lowSpeedTime_))));
    }
    if (q.post_) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl does not copy the data, so postBody_ must stay unchanged until the handle is
        // released.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, q.postBody_.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(q.postBody_.size()));
    }
    curl_slist* list = nullptr;
    bool expect = false;
    for (const auto& [name, value] : q.requestHeaders_) {
        expect = expect || EqualsIgnoreCaseAscii(name, "Expect");
        // "Name;" makes libcurl send the header with an empty value, while "Name:" would remove
        // the header.
        list = curl_slist_append(list, (value.empty() ? name + ";" : name + ": " + value).c_str());
    }
    // A large POST would otherwise wait for "100 Continue" first.
    if (!expect) list = curl_slist_append(list, "Expect:");
    q.headerList_ = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    // libcurl refuses new handles from inside its own callbacks, so a request started there waits
    // in deferred until AddDeferred.
    if (IoLoop().curlDepth > 0)
        IoLoop().deferred.push_back(q.shared_from_this());
    else
        AddToMulti(q);
}

void HttpRequest::Impl::AddToMulti(HttpRequest& q) {
    const CURLMcode code = curl_multi_add_handle(IoLoop().multi, static_cast<CURL*>(q.easy_));
    if (code != CURLM_OK) return End(q, HttpRequestState::Failed, curl_multi_strerror(code));
    q.inMulti_ = true;
}

// The status is read before the result is looked at, so a failed request such as a 404 reports it
// too. A request that ended earlier is left alone: its handle may already be gone.
void HttpRequest::Impl::FinishCurl(HttpRequest& q, CURLcode code) {
    if (q.isDone()) return;
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(q.easy_), CURLINFO_RESPONSE_CODE, &status);
    q.status_ = static_cast<int>(status);
    if (code == CURLE_OK) return End(q, HttpRequestState::Succeeded, "");
    q.timedOut_ = code == CURLE_OPERATION_TIMEDOUT;
    // Copied into a string here because End may release the request, and with it errorBuffer_.
    std::string error = q.errorBuffer_ && q.errorBuffer_[0] ? q.errorBuffer_ : curl_easy_strerror(code);
    End(q, HttpRequestState::Failed, std::move(error));
}

}  // namespace Engine
