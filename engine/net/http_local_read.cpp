// Local URLs ("file://", streaming assets, plain paths) answered like a server: a status, a byte range, and
// the body read a slice per pump.
#include "engine/net/http_io_loop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "engine/core/local_file.h"

namespace Engine {
namespace {

constexpr std::int64_t kLocalChunk = std::int64_t{256} * 1024;
// A local read takes at most this much per request and frame, so a large file never stalls a frame.
constexpr std::int64_t kLocalBudgetPerPump = std::int64_t{4} * 1024 * 1024;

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

void HttpRequest::Impl::StartLocal(HttpRequest& q) {
    q.local_ = true;
    const auto path = q.url_.empty() ? std::nullopt : LocalPathOfUrl(q.url_);
    if (!path) return End(q, HttpRequestState::Failed, "Unsupported URL: " + q.url_);
    // Opened without blocking, as a FIFO with no writer or a device would otherwise hold the main thread for
    // ever; only a regular file is read (the flag changes nothing for one).
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool opened = fd >= 0;
        if (opened) ::close(fd);
        q.status_ = 404;
        return End(q, HttpRequestState::Failed,
                   "Couldn't open file " + path->string() + (opened ? ": not a regular file" : ""));
    }
    q.localFd_ = fd;
    const std::int64_t size = info.st_size;
    std::int64_t first = 0;
    std::optional<std::int64_t> last;
    const auto range = std::find_if(q.requestHeaders_.begin(), q.requestHeaders_.end(),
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

void HttpRequest::Impl::StepLocal(HttpRequest& q) {
    if (!Announce(q)) return;
    std::int64_t budget = kLocalBudgetPerPump;
    auto& scratch = IoLoop().scratch;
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

}  // namespace Engine
