// Downloads 256 files of 4 MiB from the loopback content server through the download manager, then the
// same URLs with curl --parallel --parallel-max 20, in the same run; prints wall time, CPU seconds, ratio.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/statics.h"
#include "engine/core/time.h"
#include "engine/player/player.h"
#include "framework/net/download_manager.h"
#include "tests/support/content_server.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

struct Result {
    double wall = 0, cpu = 0;
    int failures = 0;
};

// Built by appending: GCC 12 at -O3 warns falsely on "literal" + std::string.
std::string FileName(size_t index) {
    std::string name("f");
    name += std::to_string(index);
    name += ".bin";
    return name;
}

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Each file differs, so nothing can pass by accident; the content itself is cheap to make.
void WriteFiles(const fs::path& folder, int count, size_t size) {
    fs::create_directories(folder);
    std::string block(size, '\0');
    for (size_t i = 0; i < size; ++i) block[i] = static_cast<char>((i * 131) >> 3);
    for (int f = 0; f < count; ++f) {
        std::snprintf(block.data(), 32, "file %06d", f);
        std::ofstream(folder / FileName(f), std::ios::binary).write(block.data(), block.size());
    }
}

int CheckFiles(const fs::path& folder, int count, size_t size) {
    int bad = 0;
    for (int f = 0; f < count; ++f) {
        std::error_code ec;
        if (fs::file_size(folder / FileName(f), ec) != size || ec) ++bad;
    }
    return bad;
}

Result RunManager(const std::vector<std::string>& urls, const fs::path& out) {
    Engine::Statics::ResetAll();
    Engine::PlayerOptions options;
    options.dataPath = out.parent_path();
    options.persistentDataPath = out.parent_path();
    options.clock = std::make_shared<Engine::RealClock>();
    Engine::Player player(options);
    auto* manager = GameFramework::DownloadManager::Instance();
    int finished = 0;
    Result result;
    manager->DownloadSuccess.Add(
        [&](Engine::Object*, const GameFramework::DownloadSuccessEventArgs&) { ++finished; });
    manager->DownloadFailure.Add([&](Engine::Object*, const GameFramework::DownloadFailureEventArgs& e) {
        ++finished;
        ++result.failures;
        std::fprintf(stderr, "failed %s: %s\n", e.DownloadUri.c_str(), e.ErrorMessage.c_str());
    });
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuSeconds();
    for (size_t i = 0; i < urls.size(); ++i) manager->AddDownload((out / FileName(i)).string(), urls[i]);
    const int total = static_cast<int>(urls.size());
    player.Run([&] { return finished < total; });
    result.cpu = ThreadCpuSeconds() - cpu;
    result.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

Result RunCurl(const std::vector<std::string>& urls, const fs::path& out, const fs::path& config) {
    {
        std::ofstream cfg(config);
        for (size_t i = 0; i < urls.size(); ++i)
            cfg << "url = \"" << urls[i] << "\"\noutput = \"" << (out / FileName(i)).string() << "\"\n";
    }
    fs::create_directories(out);
    std::vector<std::string> args = {"curl",           "-s", "-f", "--parallel",
                                     "--parallel-max", "20", "-K", config.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Result result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // With --parallel curl draws its progress meter even when silent; it goes to a log beside the config.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string logPath = config.string() + ".log";
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const int spawned = posix_spawnp(&pid, "curl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::perror("curl");
        result.failures = static_cast<int>(urls.size());
        return result;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result.failures = 1;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 256;
    const size_t size = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 4) * 1024 * 1024;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    std::string leaf("hgame-download-bench-");
    leaf += std::to_string(getpid());
    const fs::path root = fs::temp_directory_path() / leaf;
    WriteFiles(root / "serve", files, size);
    TestSupport::ContentServer server(root / "serve");
    std::vector<std::string> urls;
    for (int f = 0; f < files; ++f) urls.push_back(server.Url(FileName(f)));

    std::printf("%d files of %zu MiB from 127.0.0.1, %d rounds, 20 at once\n", files, size >> 20, rounds);
    std::printf("%-6s %-16s %10s %10s %9s\n", "round", "client", "wall s", "cpu s", "bad");
    std::vector<Result> ours, theirs;
    bool ok = true;
    for (int r = 0; r < rounds; ++r) {
        fs::remove_all(root / "out");
        ours.push_back(RunManager(urls, root / "out" / "manager"));
        ours.back().failures += CheckFiles(root / "out" / "manager", files, size);
        fs::remove_all(root / "out");
        theirs.push_back(RunCurl(urls, root / "out" / "curl", root / "curl.cfg"));
        theirs.back().failures += CheckFiles(root / "out" / "curl", files, size);
        std::printf("%-6d %-16s %10.3f %10.3f %9d\n", r + 1, "DownloadManager", ours.back().wall,
                    ours.back().cpu, ours.back().failures);
        std::printf("%-6d %-16s %10.3f %10.3f %9d\n", r + 1, "curl --parallel", theirs.back().wall,
                    theirs.back().cpu, theirs.back().failures);
        ok = ok && ours.back().failures == 0 && theirs.back().failures == 0;
    }
    auto median = [](std::vector<Result> v, double Result::*field) {
        std::sort(v.begin(), v.end(),
                  [field](const Result& a, const Result& b) { return a.*field < b.*field; });
        return v[v.size() / 2].*field;
    };
    const double ratio = median(ours, &Result::wall) / median(theirs, &Result::wall);
    std::printf("median wall: DownloadManager %.3f s, curl %.3f s, ratio %.3f (goal <= 1.2)\n",
                median(ours, &Result::wall), median(theirs, &Result::wall), ratio);
    std::printf("median cpu:  DownloadManager %.3f s (main thread), curl %.3f s\n",
                median(ours, &Result::cpu), median(theirs, &Result::cpu));
    fs::remove_all(root);
    return ok ? 0 : 1;
}
