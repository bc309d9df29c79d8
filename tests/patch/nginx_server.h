// A real nginx for the patch tests: serves a folder on a free loopback port with a configuration of its
// own in a temporary folder (own pid file, error and access logs, temp paths), stopped by its pid.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace PatchTests {

class NginxServer {
public:
    // The nginx binary, or empty when it is not installed.
    static std::string Binary() {
        for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"})
            if (::access(candidate, X_OK) == 0) return candidate;
        return {};
    }

    // Starts nginx serving root; Running() tells whether it answers.
    NginxServer(const std::filesystem::path& root, const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directories(folder_ / "temp");
        port_ = FreePort();
        std::ofstream conf(folder_ / "nginx.conf");
        conf << "daemon off;\nworker_processes 2;\n"
             << (::geteuid() == 0 ? "user root;\n" : "") << "pid " << (folder_ / "nginx.pid").string()
             << ";\n"
             << "error_log " << (folder_ / "error.log").string() << " warn;\n"
             << "events { worker_connections 1024; }\n"
             << "http {\n  access_log " << (folder_ / "access.log").string() << ";\n"
             << "  sendfile on;\n  keepalive_requests 100000;\n"
             << "  client_body_temp_path " << (folder_ / "temp/body").string() << ";\n"
             << "  proxy_temp_path " << (folder_ / "temp/proxy").string() << ";\n"
             << "  fastcgi_temp_path " << (folder_ / "temp/fastcgi").string() << ";\n"
             << "  uwsgi_temp_path " << (folder_ / "temp/uwsgi").string() << ";\n"
             << "  scgi_temp_path " << (folder_ / "temp/scgi").string() << ";\n"
             << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root.string()
             << ";\n    location / { }\n  }\n}\n";
        conf.close();
        const std::string binary = Binary();
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string prefix = folder_.string() + "/";
            const std::string config = (folder_ / "nginx.conf").string();
            ::execl(binary.c_str(), binary.c_str(), "-p", prefix.c_str(), "-c", config.c_str(), nullptr);
            ::_exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until && !Answers())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~NginxServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool Running() const { return pid_ > 0 && Answers(); }
    std::string Url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + std::string(path);
    }
    // Requests of the access log whose target is exactly "/" + path.
    int RequestCount(std::string_view path) const {
        std::ifstream in(folder_ / "access.log");
        const std::string needle = "\"GET /" + std::string(path) + " ";
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.find(needle) != std::string::npos;
        return n;
    }
    std::string ErrorLog() const {
        std::ifstream in(folder_ / "error.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }
    bool Answers() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    std::filesystem::path folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace PatchTests
