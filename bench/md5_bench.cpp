// Times the streamed file digest against the system's md5sum on the same 256 MiB file, in the same run.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/files/md5_utils.h"

namespace {
double Seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string RunMd5sum(const std::string& path) {
    const std::string command = "md5sum '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "";
    char buf[128] = {};
    std::string out = std::fgets(buf, sizeof buf, pipe) ? buf : "";
    ::pclose(pipe);
    return out.substr(0, 32);
}
}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t size = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256) << 20;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const auto path =
        std::filesystem::temp_directory_path() / ("hgame-md5-bench-" + std::to_string(::getpid()));
    {
        std::ofstream out(path, std::ios::binary);
        std::vector<char> block(1 << 20);
        std::uint64_t x = 0x9E3779B97F4A7C15ull;
        for (std::uint64_t written = 0; written < size; written += block.size()) {
            for (auto& c : block)
                c = static_cast<char>((x = x * 6364136223846793005ull + 1442695040888963407ull) >> 56);
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    std::printf("file: %s, %llu MiB, best of %d rounds each (page cache warm)\n", path.c_str(),
                static_cast<unsigned long long>(size >> 20), rounds);
    RunMd5sum(path.string());  // warms the page cache for both
    double bestSystem = 1e9, bestOurs = 1e9;
    std::string systemDigest, ourDigest;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        systemDigest = RunMd5sum(path.string());
        bestSystem = std::min(bestSystem, Seconds(start));
        start = std::chrono::steady_clock::now();
        std::int64_t bytes = 0;
        ourDigest = GameFramework::MD5Utils::MD5File(path.string(), bytes);
        bestOurs = std::min(bestOurs, Seconds(start));
    }
    std::filesystem::remove(path);
    const double mib = static_cast<double>(size >> 20);
    std::printf("md5sum     %s  %.3f s  %.0f MiB/s\n", systemDigest.c_str(), bestSystem, mib / bestSystem);
    std::printf("MD5Utils   %s  %.3f s  %.0f MiB/s\n", ourDigest.c_str(), bestOurs, mib / bestOurs);
    std::printf("ratio MD5Utils / md5sum: %.3f (goal: at most 1.05)\n", bestOurs / bestSystem);
    return systemDigest == ourDigest ? 0 : 1;
}
