// The loopback content server: cpp-httplib parses and routes; this file owns the connections so it can
// refuse, drop and stop them at once.
#include "tests/support/content_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/core/strings.h"

namespace TestSupport {
namespace {

using Clock = std::chrono::steady_clock;
// The limit for one wait inside a request; kKeepAlive below bounds the idle wait between two
// requests on one connection.
constexpr auto kIoTimeout = std::chrono::seconds(10);
constexpr auto kKeepAlive = std::chrono::seconds(5);
// A waiting stream looks at the stop flag again after at most this long.
constexpr auto kPollSlice = std::chrono::milliseconds(20);
constexpr std::size_t kPieceMax = 64 * 1024;

// Gives the key that files, faults and recorded requests share: "a.bin?v=2" becomes "/a.bin" and
// an empty path becomes "/". httplib's req.path has no query either, so the two compare equal.
std::string NormalPath(std::string_view path) {
    const size_t query = path.find('?');
    if (query != std::string_view::npos) path = path.substr(0, query);
    std::string out(path);
    if (out.empty() || out.front() != '/') out.insert(out.begin(), '/');
    return out;
}

// One accepted connection. Reads are buffered here (httplib reads request lines a byte at a time), and
// every wait polls in short slices so a stopping server lets go at once.
class LoopbackStream final : public httplib::Stream {
public:
    LoopbackStream(int sock, const std::atomic<bool>& stopping) : sock_(sock), stopping_(stopping) {}

    bool WaitFor(short events, Clock::duration timeout) const {
        // Bytes already taken from the socket are invisible to poll, so without this check a
        // request sitting in the buffer would wait for its timeout.
        if ((events & POLLIN) && begin_ < end_) return true;
        const auto deadline = Clock::now() + timeout;
        while (!stopping_ && Clock::now() < deadline) {
            pollfd fd{sock_, events, 0};
            const int n = ::poll(&fd, 1, static_cast<int>(kPollSlice.count()));
            // A hangup or an error counts as ready, so the recv or send that follows reports it at
            // once.
            if (n > 0) return (fd.revents & (events | POLLHUP | POLLERR)) != 0;
            // An empty slice or an interrupted poll goes round again; other poll errors end the
            // wait.
            if (n < 0 && errno != EINTR) return false;
        }
        return false;
    }

    bool is_readable() const override { return WaitFor(POLLIN, kIoTimeout); }
    // httplib still writes a response after the handler returns; failing here makes write() return
    // -1, so a refused client gets no bytes.
    bool is_writable() const override { return !refused && WaitFor(POLLOUT, kIoTimeout); }

    // Makes at most one recv per call and may return less than asked. With 10 bytes buffered and
    // size 4, calls give 4, 4 and 2 before the socket is touched again. 0 means the peer closed,
    // -1 a timeout, a stop or an error.
    ssize_t read(char* ptr, size_t size) override {
        if (begin_ == end_) {
            if (!is_readable()) return -1;
            const ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, 0);
            if (n <= 0) return n;
            begin_ = 0;
            end_ = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_ + begin_, n);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE
        // and by default end the test process. The count may be less than size.
        return ::send(sock_, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Name(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Name(::getsockname, ip, port); }
    socket_t socket() const override { return sock_; }

    bool refused = false;  // the handler chose to close without answering: nothing more is written

private:
    // Takes getpeername or getsockname, which share a signature. The address is fixed because the
    // server binds only to loopback; the port stays 0 if the call fails.
    template <class F>
    void Name(F get, std::string& ip, int& port) const {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        ip = "127.0.0.1";
        port = 0;
        if (get(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) port = ntohs(addr.sin_port);
    }

    int sock_;
    const std::atomic<bool>& stopping_;
    char buffer_[4096];
    // The unread bytes are buffer_[begin_, end_); equal indexes mean the buffer is empty.
    size_t begin_ = 0, end_ = 0;
};

// Lets Handle reach its connection, since httplib passes a handler only the request and the
// response. It works because process_request runs the handler on the thread that set the pointer.
thread_local LoopbackStream* t_stream = nullptr;

}  // namespace

// With repeated headers the first match wins; nullopt means absent, which differs from a header
// sent with an empty value.
std::optional<std::string> ContentServer::RecordedRequest::Header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (Engine::EqualsIgnoreCaseAscii(n, name)) return v;
    return std::nullopt;
}

// Derives from httplib::Server to replace its socket handling. Worker threads and the test's
// thread meet here: mutex guards root, files, faults and requests, while base is set before the
// listener starts and only read afterwards.
class ContentServer::Impl final : public httplib::Server {
public:
    Impl() {
        // A connection holds its worker for its whole life, idle and stalled time included, so 48
        // are served at once and further ones queue.
        new_task_queue = [] { return new httplib::ThreadPool(48); };
        const Handler handler = [this](const httplib::Request& req, httplib::Response& res) {
            Handle(req, res);
        };
        Get(".*", handler);
        Post(".*", handler);
    }

    // Stops accepting, wakes every stalled or trickling response and lets go of idle connections.
    void Shutdown() {
        {
            // Sleep tests the flag under this mutex, so setting it here keeps the wake-up from
            // falling between that test and the start of the wait.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        stop();
    }

    std::string base;  // "http://127.0.0.1:<port>"
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::filesystem::path root;
    // Shared ownership lets a response under way keep its bytes when the entry is replaced or
    // removed.
    std::map<std::string, std::shared_ptr<const std::string>> files;
    std::map<std::string, Fault> faults;
    std::vector<RecordedRequest> requests;

private:
    bool process_and_close_socket(socket_t sock) override {
        // One stream serves the whole connection, because its buffer may already hold the start of
        // the next request.
        LoopbackStream stream(sock, stopping);
        t_stream = &stream;
        // Ranges are answered by Handle, so httplib must not slice the body a second time.
        const auto noRanges = [](httplib::Request& req) { req.ranges.clear(); };
        for (int served = 0; served < 1000 && !stopping; ++served) {
            if (!stream.WaitFor(POLLIN, kKeepAlive)) break;
            bool closed = false;
            // Ends the connection when the request failed, when httplib reports it closed, or when
            // the handler refused it.
            if (!process_request(stream, false, closed, noRanges) || closed || stream.refused) break;
        }
        // The pool reuses this thread for other connections, and the stream is about to go out of
        // scope.
        t_stream = nullptr;
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return true;
    }

    // Waits up to duration; false when the server is stopping.
    bool Sleep(std::chrono::milliseconds duration) {
        // The wait releases the mutex, so other requests proceed meanwhile. wait_for returns the
        // predicate's value, hence the negation: a full wait gives true.
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, duration, [&] { return stopping.load(); });
    }

    // Files added by AddFile go before those of the folder; nullptr becomes a 404.
    std::shared_ptr<const std::string> Content(const std::string& path) {
        std::filesystem::path folder;
        {
            // The lock covers only the lookup, so reading from disk does not hold up other
            // requests.
            std::lock_guard lock(mutex);
            if (auto it = files.find(path); it != files.end()) return it->second;
            folder = root;
        }
        if (folder.empty()) return nullptr;
        const std::filesystem::path relative = std::filesystem::path(path.substr(1)).lexically_normal();
        // After normalising, "/a/../b" is "b", but "/a/../../b" is "../b" and is turned down. An
        // absolute path is turned down too, as joining it would replace the folder altogether.
        if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") return nullptr;
        std::ifstream in(folder / relative, std::ios::binary);
        // Opening a folder as a stream can succeed on Linux, so it is ruled out separately.
        if (!in || std::filesystem::is_directory(folder / relative)) return nullptr;
        return std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>());
    }

    // The fault for one request, counting it against Fault::times.
    Fault TakeFault(const std::string& path) {
        std::lock_guard lock(mutex);
        auto it = faults.find(path);
        if (it == faults.end()) return {};
        Fault fault = it->second;
        // With times 2, the first request leaves 1, the second erases the entry and the third sees
        // no fault. A times of 0 or less lasts until it is cleared. The copy above is needed
        // because erase destroys the entry.
        if (it->second.times > 0 && --it->second.times == 0) faults.erase(it);
        return fault;
    }

    void Record(const httplib::Request& req) {
        RecordedRequest record{req.method, req.path, req.target, {}, req.body};
        for (const auto& [name, value] : req.headers) {
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
                name == "LOCAL_PORT")
                continue;  // httplib's own notes, not sent by the client
            record.headers.emplace_back(name, value);
        }
        std::lock_guard lock(mutex);
        requests.push_back(std::move(record));
    }

    // Recording comes first, so refused and failed requests count as well. The faults then apply
    // in a fixed order: refuse, stall, redirect, status, and last those that shape the body. A
    // stall can therefore precede any later one, and a redirect hides a status.
    void Handle(const httplib::Request& req, httplib::Response& res) {
        Record(req);
        const Fault fault = TakeFault(req.path);
        if (fault.refuse) {
            if (t_stream) t_stream->refused = true;
            return;
        }
        if (fault.stall.count() > 0 && !Sleep(fault.stall)) {
            res.status = 503;
            return;
        }
        if (!fault.redirectTo.empty()) {
            res.status = fault.redirectStatus;
            // The target stays on this server and loses its query: "b?x=1" is sent as base plus
            // "/b".
            res.set_header("Location", base + NormalPath(fault.redirectTo));
            return;
        }
        if (fault.status != 0) {
            res.status = fault.status;
            return;
        }
        auto content = Content(req.path);
        if (!content) {
            res.status = 404;
            return;
        }
        const size_t size = content->size();
        // Both ends are inclusive. An empty file also gets last = 0, so the length below checks
        // size to tell it from a one-byte file.
        size_t first = 0, last = size ? size - 1 : 0;
        res.status = 200;
        if (req.has_header("Range") && ParseRange(req.get_header_value("Range"), first, last)) {
            if (first >= size) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                return;
            }
            // An open range arrives with the largest size_t as its end. For a 10-byte file,
            // "bytes=4-" is cut to 4-9, giving "bytes 4-9/10" and a length of 6.
            last = std::min(last, size - 1);
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) +
                                                "/" + std::to_string(size));
        }
        const size_t length = size == 0 ? 0 : last - first + 1;
        // Provide does not run for an empty body, so trickle, drop, corrupt and chunked have no
        // effect on it.
        if (length == 0) {
            res.set_content("", "application/octet-stream");
            return;
        }
        if (fault.chunked) {
            res.set_chunked_content_provider(
                "application/octet-stream",
                [this, content, first, length, fault](size_t offset, httplib::DataSink& sink) {
                    // A chunked body announces no length, so httplib keeps calling until done()
                    // ends it.
                    if (offset >= length) {
                        sink.done();
                        return true;
                    }
                    return Provide(*content, first, fault, offset, length - offset, sink);
                });
            return;
        }
        // The full length is announced up front, so a client can tell a body dropped half way from
        // a complete one. The lambda's copy of content keeps the bytes alive until the response
        // ends.
        res.set_content_provider(
            length, "application/octet-stream",
            [this, content, first, fault](size_t offset, size_t remaining, httplib::DataSink& sink) {
                return Provide(*content, first, fault, offset, remaining, sink);
            });
    }

    // Sends one piece per call; offset counts from the start of the served body, and first moves
    // it into the file. Without faults, 100000 bytes go out as 65536 and then 34464.
    bool Provide(const std::string& content, size_t first, const Fault& fault, size_t offset,
                 size_t remaining, httplib::DataSink& sink) {
        size_t n = std::min(remaining, kPieceMax);
        if (fault.trickleBytes > 0) n = std::min(n, fault.trickleBytes);
        if (fault.dropAfterBytes) {
            // With a limit of 100 and a trickle of 64, the pieces are 64 and 36, and the call at
            // offset 100 fails. A limit of 0 drops the body before its first byte.
            if (offset >= *fault.dropAfterBytes) return false;  // closes the connection mid-body
            n = std::min(n, *fault.dropAfterBytes - offset);
        }
        std::string piece = content.substr(first + offset, n);
        // Inverting the bits keeps the length, so only a check of the contents notices.
        if (fault.corrupt)
            for (auto& ch : piece) ch = static_cast<char>(~static_cast<unsigned char>(ch));
        if (!sink.write(piece.data(), piece.size())) return false;
        if (fault.trickleBytes > 0 && fault.trickleInterval.count() > 0 && !Sleep(fault.trickleInterval))
            return false;
        return true;
    }

    // "bytes=N-" or "bytes=N-M"; anything else is served whole.
    static bool ParseRange(const std::string& value, size_t& first, size_t& last) {
        std::string_view v(value);
        if (v.substr(0, 6) != "bytes=" || v.find(',') != std::string_view::npos) return false;
        v.remove_prefix(6);
        const size_t dash = v.find('-');
        // A dash in front is the suffix form, such as "bytes=-500", which is not supported.
        if (dash == std::string_view::npos || dash == 0) return false;
        // The number must reach right up to the dash: "1x-5" stops at the x and is rejected.
        if (std::from_chars(v.data(), v.data() + dash, first).ptr != v.data() + dash) return false;
        const auto tail = v.substr(dash + 1);
        if (tail.empty()) {
            last = static_cast<size_t>(-1);
            return true;
        }
        return std::from_chars(tail.data(), tail.data() + tail.size(), last).ptr ==
                   tail.data() + tail.size() &&
               last >= first;
    }
};

ContentServer::ContentServer(std::filesystem::path root) : impl_(std::make_unique<Impl>()) {
    impl_->root = std::move(root);
    // The system picks a free port, so several servers can run side by side. base needs that port
    // and must be complete before the listener thread starts.
    port_ = impl_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("ContentServer: cannot bind 127.0.0.1");
    impl_->base = "http://127.0.0.1:" + std::to_string(port_);
    listener_ = std::thread([this] { impl_->listen_after_bind(); });
    // stop() before the accept loop runs would be lost, so the constructor waits for it.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!impl_->is_running() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ContentServer::~ContentServer() {
    impl_->Shutdown();
    // listen_after_bind returns only after the stop, so Shutdown has to come first; the join keeps
    // impl_ alive while the thread still uses it.
    if (listener_.joinable()) listener_.join();
}

// Keeps the query, unlike NormalPath, so a test can send one and find it in the recorded target.
std::string ContentServer::Url(std::string_view path) const {
    std::string p(path);
    if (p.empty() || p.front() != '/') p.insert(p.begin(), '/');
    return impl_->base + p;
}

void ContentServer::ServeFolder(std::filesystem::path root) {
    std::lock_guard lock(impl_->mutex);
    impl_->root = std::move(root);
}

void ContentServer::AddFile(std::string_view path, std::string content) {
    std::lock_guard lock(impl_->mutex);
    // Stores a new string instead of changing the old one, which a response may still be sending.
    impl_->files[NormalPath(path)] = std::make_shared<const std::string>(std::move(content));
}

void ContentServer::RemoveFile(std::string_view path) {
    std::lock_guard lock(impl_->mutex);
    // A file at the same path in the served folder becomes visible again.
    impl_->files.erase(NormalPath(path));
}

void ContentServer::SetFault(std::string_view path, Fault fault) {
    std::lock_guard lock(impl_->mutex);
    // Replaces any earlier fault for the path along with its remaining count; requests already
    // under way keep the copy they took.
    impl_->faults[NormalPath(path)] = std::move(fault);
}

void ContentServer::ClearFault(std::string_view path) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.erase(NormalPath(path));
}

void ContentServer::ClearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

// Requests that differ only in their query count together.
int ContentServer::RequestCount(std::string_view path) const {
    return static_cast<int>(Requests(path).size());
}

// Returns copies in the order they were recorded, so requests arriving later do not change the
// result.
std::vector<ContentServer::RecordedRequest> ContentServer::Requests(std::string_view path) const {
    const std::string p = NormalPath(path);
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> out;
    for (const auto& r : impl_->requests)
        if (r.path == p) out.push_back(r);
    return out;
}

std::vector<ContentServer::RecordedRequest> ContentServer::AllRequests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

}  // namespace TestSupport
