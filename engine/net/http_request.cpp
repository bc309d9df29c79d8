// HttpRequest's own face: making a request, setting it up before it is sent, sending and aborting it.
#include "engine/net/http_request.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "engine/net/http_io_loop.h"

namespace Engine {

// The state leaves Created in SendIn and in Abort, so a set-up call after either one throws.
void HttpRequest::Impl::RequireUnsent(const HttpRequest& q) {
    if (q.state_ != HttpRequestState::Created) throw std::logic_error("HttpRequest already sent: " + q.url_);
}

HttpRequest::HttpRequest(std::string url, bool post, std::string postBody)
    : url_(std::move(url)), post_(post), postBody_(std::move(postBody)) {}

HttpRequest::~HttpRequest() {
    // Gives back this request's share of the loop-wide count of held bytes. The count is unsigned,
    // so the subtraction is capped: with 100 counted and 300 in pending_ it ends at 0 instead of
    // wrapping to a huge value that would look like a full buffer.
    IoLoop().pendingTotal -= std::min(IoLoop().pendingTotal, pending_.size());
    if (easy_) {
        // libcurl wants an easy handle out of its multi before the handle is cleaned up.
        if (inMulti_ && IoLoop().multi) curl_multi_remove_handle(IoLoop().multi, static_cast<CURL*>(easy_));
        curl_easy_cleanup(static_cast<CURL*>(easy_));
    }
    // libcurl keeps pointers to the header list and the error buffer rather than copies, so both
    // are freed only after the easy handle is gone.
    if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
    delete[] errorBuffer_;
    if (localFd_ >= 0) ::close(localFd_);
    IoLoop().md5.Close(md5Stream_);
}

// The constructor is private, which std::make_shared could not reach, hence the plain new.
std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url), false, {}));
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, std::string body) {
    return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url), true, std::move(body)));
}

// Keeps at most one entry per name: setting "range" and then "Range" leaves one entry, in the
// first one's place, with the later spelling and value. StartLocal relies on this when it takes
// the first Range it finds.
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
    // A negative limit becomes 0, which StepLocal treats as no limit.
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
    // Checked ahead of RequireUnsent, which would throw here: sending a request that was aborted
    // first does nothing.
    if (state_ == HttpRequestState::Aborted) return;
    Impl::RequireUnsent(*this);
    // Set before the start, because a local read that cannot open its file calls End right there,
    // and a later assignment would overwrite its Failed state.
    state_ = HttpRequestState::Running;
    Impl::StartDigest(*this);
    if (queue)
        HttpQueueAccess::Send(*this, queue, priority);
    else
        Impl::Launch(*this);
}

void HttpRequest::SetQueuePriority(int priority) { HttpQueueAccess::ChangePriority(*this, priority); }

void HttpRequest::Abort() {
    if (state_ == HttpRequestState::Created) {
        // Nothing has started, so there is no transfer to end; dropping the callbacks also frees
        // whatever they captured.
        state_ = HttpRequestState::Aborted;
        error_ = "aborted";
        Impl::ClearCallbacks(*this);
    } else if (isDone()) {
        // Finished but perhaps not yet told: the owner no longer wants to hear.
        announced_ = true;
        // The state, error and body stay as they were, so a succeeded request still reads as
        // succeeded.
        onCompleted_ = nullptr;
    } else {
        // A request waiting in a queue comes here too, since SendIn marks it Running before
        // queueing it.
        Impl::End(*this, HttpRequestState::Aborted, "aborted");
    }
}

// Returns a copy, which outlives the request; a header present with an empty value gives an empty
// string, not nullopt.
std::optional<std::string> HttpRequest::ResponseHeader(std::string_view name) const {
    for (const auto& [n, v] : responseHeaders_)
        if (EqualsIgnoreCaseAscii(n, name)) return v;
    return std::nullopt;
}

}  // namespace Engine
