// The app's own content server for a run without one: a static HTTP server on the loopback interface,
// serving a content tree as any web server or CDN would (byte ranges included), on its own thread.
#pragma once
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace HGameApp {

class EmbeddedServer {
public:
    // Listens on 127.0.0.1 at a free port; throws std::runtime_error when root is no folder or no port opens.
    explicit EmbeddedServer(const std::filesystem::path& root);
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // "http://127.0.0.1:<port>", without a final "/".
    std::string Root() const;

private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace HGameApp
