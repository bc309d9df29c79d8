// One HTTP transfer on the engine's shared libcurl multi handle, or a local file read through the same API.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class HttpTransferQueue;

enum class HttpRequestState { Created, Running, Succeeded, Failed, Aborted };

// Ownership: create with Get/Post and keep the shared_ptr for as long as you want to look at the result.
// While a request runs the engine holds a reference too, so dropping yours does not stop it (call Abort for
// that) and a callback may drop the last outside reference to its own request safely. Callbacks run on the
// main thread from Http::Pump (frame step 3), never inside Send, and are released once the request ends,
// so a callback that captures its own request does not keep it alive for ever.
//
// URLs: "http://" and "https://" go through libcurl (TLS verified, redirects followed up to MaxRedirects,
// 301/302/303 turn a POST into a GET as browsers do). "file://x", "jar:file://<data>!/assets/x" and plain
// paths are read from disk, a slice per frame, and answer like a server would: status 200, or 206 with
// "Content-Range" when a "Range: bytes=N-" or "bytes=N-M" header was given; a missing or unreadable file
// fails with status 404 and "Couldn't open file <path>"; a range starting at or past the end fails with
// status 416. Any other scheme fails with status 0.
//
// An HTTP status of 400 or more is a failure: no body is delivered and error() reads
// "The requested URL returned error: <status>". Transport failures keep libcurl's own error text.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;
    using Callback = std::function<void(HttpRequest&)>;
    using DataCallback = std::function<void(HttpRequest&, std::string_view chunk)>;

    static std::shared_ptr<HttpRequest> Get(std::string url);
    static std::shared_ptr<HttpRequest> Post(std::string url, std::string body);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Set-up, before Send (afterwards each throws std::logic_error).
    // Replaces an earlier header of the same name (case-insensitive); an empty value sends "Name:" empty.
    HttpRequest& SetHeader(std::string name, std::string value);
    HttpRequest& SetConnectTimeout(double seconds);  // 0: libcurl's default
    HttpRequest& SetTimeout(double seconds);         // whole transfer; 0: none
    // Fails when fewer than bytesPerSecond arrive for seconds in a row; 0 switches it off.
    // (libcurl counts whole seconds: the time is rounded up).
    HttpRequest& SetLowSpeedTimeout(long bytesPerSecond, double seconds);
    HttpRequest& SetMaxRedirects(int count);  // default 10; 0 does not follow
    // A body kept in memory (not streamed nor written to a file) longer than bytes fails the request with
    // "the body exceeds <bytes> bytes" as soon as it is known to (no more of it is fetched); 0: no limit.
    HttpRequest& SetMaxBodyBytes(std::int64_t bytes);
    // Once, when the final response's status and headers are known: before the first OnData chunk, or just
    // before OnCompleted when the body is not streamed or none arrived. Not called when no response came.
    HttpRequest& OnResponse(Callback callback);
    // Streams the body: each chunk as it arrives, with status() already known; body() then stays empty.
    // What arrives while the app waits between frames is held (a few MiB at most) for the next pump.
    HttpRequest& OnData(DataCallback callback);
    // Writes the body to the open file fileDescriptor as it arrives, also while the app waits between
    // frames, so a fast download never waits for a frame; OnData is not called and body() stays empty. The
    // caller keeps the file open until the request ended or was aborted. A failed write fails the request
    // with "cannot write the body: " and the system's reason.
    HttpRequest& WriteBodyTo(int fileDescriptor);
    // Once, when the request succeeded or failed (not after Abort).
    HttpRequest& OnCompleted(Callback callback);
    // Keeps the MD5 of the body as its bytes arrive, wherever they go, so that checking a large download
    // needs no second read of it; bodyMd5() gives it once the request succeeded.
    HttpRequest& HashBody();

    // Starts the transfer; nothing is called back before the next Http::Pump. A second Send throws.
    void Send();
    // Sends through queue: starts at once when it has room, else waits there (isQueued) until a running
    // transfer of the queue ends and no waiting one of higher priority is ahead. Waiting counts as sent:
    // Abort takes the request out of the queue. A null queue sends at once.
    void SendIn(const std::shared_ptr<HttpTransferQueue>& queue, int priority = 0);
    // A request still waiting in its queue moves to its place for the new priority (behind the waiting ones
    // of equal priority); one running keeps its slot, and one sent without a queue is not affected.
    void SetQueuePriority(int priority);
    // Stops the transfer; no callback runs afterwards. Safe inside the request's own callbacks.
    void Abort();

    HttpRequestState state() const { return state_; }
    bool isDone() const { return state_ >= HttpRequestState::Succeeded; }
    // Sent into a full queue and not started yet: no byte has moved.
    bool isQueued() const { return queued_; }
    bool succeeded() const { return state_ == HttpRequestState::Succeeded; }
    const std::string& url() const { return url_; }
    bool isPost() const { return post_; }
    int status() const { return status_; }               // 0 until a response (or local answer) arrived
    const std::string& error() const { return error_; }  // empty unless failed or aborted
    // Failed because one of its time-outs ran out (SetTimeout, SetConnectTimeout, SetLowSpeedTimeout).
    bool timedOut() const { return timedOut_; }
    const std::string& body() const { return body_; }  // whole body unless streamed with OnData
    // Moves the body out once the request ended (body() is empty afterwards): a large one is never copied.
    std::string TakeBody() { return std::exchange(body_, std::string()); }
    std::int64_t bytesReceived() const { return received_; }
    // 32 lower-case hexadecimal digits after a successful request that asked for HashBody; else empty.
    const std::string& bodyMd5() const { return bodyMd5_; }
    const Headers& responseHeaders() const { return responseHeaders_; }
    // The first response header of that name (case-insensitive), of the final response.
    std::optional<std::string> ResponseHeader(std::string_view name) const;

    struct Impl;  // the transfer machinery, engine/net/http_io_loop.h
    friend struct HttpQueueAccess;

private:
    HttpRequest(std::string url, bool post, std::string postBody);

    std::string url_;
    bool post_ = false;
    std::string postBody_;
    Headers requestHeaders_;
    double connectTimeout_ = 0, timeout_ = 0, lowSpeedTime_ = 0;
    long lowSpeedLimit_ = 0;
    int maxRedirects_ = 10;
    std::int64_t maxBody_ = 0;
    Callback onResponse_, onCompleted_;
    DataCallback onData_;

    HttpRequestState state_ = HttpRequestState::Created;
    int status_ = 0;
    std::string error_;
    std::string body_;
    std::int64_t received_ = 0;
    Headers responseHeaders_;

    // Transfer state, owned by Impl.
    void* easy_ = nullptr;  // CURL*, from Send until the transfer is released
    bool inMulti_ = false;
    void* headerList_ = nullptr;   // curl_slist*
    char* errorBuffer_ = nullptr;  // CURL_ERROR_SIZE bytes
    int localFd_ = -1;
    std::int64_t localRemaining_ = 0;
    bool local_ = false;
    bool announced_ = false;  // OnResponse has run (or had nothing to run)
    int bodyFd_ = -1;         // WriteBodyTo's file, not owned
    std::string pending_;     // streamed bytes that arrived while the app waited between frames
    bool paused_ = false;     // libcurl holds the rest until there is room (pending_, the pump, the wait)
    int inCallback_ = 0;      // depth of this request's own callbacks on the stack
    bool hashBody_ = false;
    std::uint64_t md5Stream_ = 0;  // the body's Md5Lanes stream while it is being hashed; 0 for none
    std::string bodyMd5_;
    bool timedOut_ = false;
    std::weak_ptr<HttpTransferQueue> queue_;  // the queue it was sent into, until it ends
    bool queued_ = false;                     // waiting in queue_; else running in one of its slots
    int queuePriority_ = 0;
};

}  // namespace Engine
