// A loopback HTTP content server for tests: serves a folder and in-memory files, honours byte ranges,
// injects faults per path and records what clients sent.
#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace TestSupport {

class ContentServer {
public:
    // What to do instead of (or while) serving a path. Fields combine: a stall, then a trickle that drops.
    struct Fault {
        int status = 0;                                // answer with this status and an empty body
        std::optional<std::size_t> dropAfterBytes;     // close the connection after this many body bytes
        std::chrono::milliseconds stall{0};            // hold the request this long before answering
        std::size_t trickleBytes = 0;                  // send the body this many bytes at a time...
        std::chrono::milliseconds trickleInterval{0};  // ...waiting this long after each piece
        bool corrupt = false;                          // send every body byte inverted (same length)
        bool chunked = false;                          // send the body in chunks, without a Content-Length
        std::string redirectTo;                        // answer redirectStatus with Location: Url(redirectTo)
        int redirectStatus = 302;
        bool refuse = false;  // close the connection without answering
        int times = -1;       // applies to this many requests, then lapses; -1: until cleared
    };

    struct RecordedRequest {
        std::string method;
        std::string path;    // without the query
        std::string target;  // as sent, with the query
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // The first header of that name (case-insensitive).
        std::optional<std::string> Header(std::string_view name) const;
    };

    // Listens on 127.0.0.1 at a free port, on its own threads, until destroyed; root (if given) is served.
    explicit ContentServer(std::filesystem::path root = {});
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>/<path>"; a leading "/" in path is optional.
    std::string Url(std::string_view path) const;

    // Files below root answer their path relative to it; in-memory files take precedence.
    void ServeFolder(std::filesystem::path root);
    void AddFile(std::string_view path, std::string content);
    void RemoveFile(std::string_view path);

    void SetFault(std::string_view path, Fault fault);
    void ClearFault(std::string_view path);
    void ClearFaults();

    // Requests seen for a path (GET and POST, refused ones too), in arrival order.
    int RequestCount(std::string_view path) const;
    std::vector<RecordedRequest> Requests(std::string_view path) const;
    std::vector<RecordedRequest> AllRequests() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    std::thread listener_;
};

}  // namespace TestSupport
