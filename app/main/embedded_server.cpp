// The embedded content server.
#include "app/main/embedded_server.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace HGameApp {

EmbeddedServer::EmbeddedServer(const std::filesystem::path& root)
    : server_(std::make_unique<httplib::Server>()) {
    if (!std::filesystem::is_directory(root))
        throw std::runtime_error("the content tree " + root.string() + " is not a folder");
    if (!server_->set_mount_point("/", root.string()))
        throw std::runtime_error("cannot serve " + root.string());
    // One request per connection: stopping the server waits for every connection's worker, and a worker
    // holding an idle kept-alive connection waits out its keep-alive time (5 s) unless the client hangs up,
    // which the app's HTTP layer never does before it exits. On loopback a new connection costs nothing.
    server_->set_keep_alive_max_count(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("no loopback port is free for the content server");
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        finished_ = true;
    });
    // The socket listens from bind_to_any_port on: requests made before the thread runs wait in its queue.
    // Yet a stop only reaches a listen loop that has begun (before that it does nothing, and the loop would
    // then wait in accept for ever): the server is handed out once the loop runs, or once it has ended.
    while (!server_->is_running() && !finished_) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

EmbeddedServer::~EmbeddedServer() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string EmbeddedServer::Root() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace HGameApp
