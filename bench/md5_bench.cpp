// Times the streamed file digest against the system's md5sum on the same 256 MiB file, in the same run;
// then twenty downloads' bodies hashed side by side (Md5Lanes) against one EVP MD5 each and md5sum.
// Usage: md5_bench [file MiB, 256] [rounds, 5] [MiB hashed in each lanes case, 600]
#include <openssl/evp.h>
#include <unistd.h>

#include <array>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/strings.h"
#include "engine/net/md5_lanes.h"
#include "framework/files/md5_utils.h"

namespace {
double Seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string RunMd5sum(const std::string& path) {
    // The single quotes keep a path with spaces as one argument when popen hands the command to
    // the shell.
    const std::string command = "md5sum '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "";
    char buf[128] = {};
    std::string out = std::fgets(buf, sizeof buf, pipe) ? buf : "";
    ::pclose(pipe);
    // md5sum prints the digest first and the file name after it, so the first 32 characters are
    // the digest alone. Empty output passes through as an empty string, because substr accepts a
    // start equal to the length.
    return out.substr(0, 32);
}

using Digest = Engine::Md5Lanes::Digest;

// Bodies hashed the way parallel downloads arrive: `parallel` streams at a time, each given its next 16 KiB
// in turn; a stream that ends is finished and the next body opens in its place. Digests are added up
// (byte by byte, wrapping) so the three ways can be compared whatever order they finish in.
struct Downloads {
    std::vector<std::string> bodies;  // `parallel` distinct bodies; body k of the run is bodies[k % parallel]
    int count = 0;
    static constexpr std::size_t kChunk = 16 * 1024;
    static constexpr int kParallel = 20;

    template <class Open, class Update, class Final>
    Digest Run(Open open, Update update, Final final) const {
        // One slot of the parallel set. A body of -1 marks an idle slot, and `at` counts the bytes
        // of the body already fed. The decltype only names the type that open returns; no stream
        // is opened by it.
        struct Live {
            int body = -1;
            std::size_t at = 0;
            decltype(open()) stream{};
        };
        std::array<Live, kParallel> live;
        int opened = 0, done = 0;
        Digest all{};
        // With fewer than kParallel bodies to hash, the remaining slots keep body -1 and the
        // passes below skip them.
        for (auto& l : live)
            if (opened < count) l = {opened++ % kParallel, 0, open()};
        // The loop ends on finished bodies, not opened ones, so the last streams are still drained
        // after the final open. A count of 0 returns the all-zero digest at once.
        while (done < count) {
            for (auto& l : live) {
                if (l.body < 0) continue;
                const std::string& body = bodies[l.body];
                // The last piece may be shorter than a chunk. A 64 KiB body takes four passes of
                // 16 KiB, a 512 KiB body thirty-two.
                const std::size_t n = std::min(kChunk, body.size() - l.at);
                update(l.stream, body.data() + l.at, n);
                l.at += n;
                if (l.at < body.size()) continue;
                // Each stream reaches final exactly once, and the slot is overwritten right after,
                // so final also has to release whatever open acquired.
                const Digest d = final(l.stream);
                // The sum wraps at 256, so 200 + 100 leaves 44. Adding does not depend on order,
                // and a body hashed an even number of times does not cancel out as it would with
                // XOR.
                for (std::size_t i = 0; i < d.size(); ++i) all[i] = static_cast<std::uint8_t>(all[i] + d[i]);
                ++done;
                // The refilled slot gets its first chunk on the next pass. Once every body has
                // been opened, the slot turns idle instead.
                l = opened < count ? Live{opened++ % kParallel, 0, open()} : Live{};
            }
        }
        return all;
    }
};

std::string Hex(const Digest& d) { return Engine::HexLower(d); }

// md5sum over the same bodies as files, each file named as many times as its body is hashed; the digests
// it prints are added up like the others'.
Digest RunMd5sumFiles(const std::string& list) {
    // xargs may split a long list over several md5sum processes; their lines all arrive through
    // this one pipe.
    FILE* pipe = ::popen(("xargs -a '" + list + "' md5sum").c_str(), "r");
    Digest all{};
    if (!pipe) return all;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        // Byte i comes from the two hex digits at 2 * i, so i = 3 reads characters 6 and 7 of the
        // line.
        for (std::size_t i = 0; i < all.size(); ++i) {
            unsigned byte = 0;
            std::sscanf(line + 2 * i, "%2x", &byte);
            all[i] = static_cast<std::uint8_t>(all[i] + byte);
        }
    }
    ::pclose(pipe);
    return all;
}

// Hashes the same bodies three ways, from memory by Md5Lanes and EVP and from files by md5sum, and
// returns whether the summed digests agree. Needs at least one round, since the digests and best
// times are set only inside the round loop.
bool LanesCase(std::size_t bodySize, std::uint64_t totalMiB, int rounds) {
    Downloads downloads;
    // The division drops any partial body. 600 MiB gives 9600 bodies of 64 KiB or 1200 of 512 KiB.
    downloads.count = static_cast<int>((totalMiB << 20) / bodySize);
    const auto folder =
        std::filesystem::temp_directory_path() / ("hgame-md5-lanes-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The fixed seed repeats the same bytes on every run, while adding bodySize gives each case
    // different ones.
    std::uint64_t x = 0x2545F4914F6CDD1Dull + bodySize;
    std::vector<std::string> paths;
    for (int b = 0; b < Downloads::kParallel; ++b) {
        std::string body(bodySize, '\0');
        // Each byte is the top eight bits of a 64-bit multiply-and-add state. The state carries on
        // from one body to the next, which keeps the bodies distinct.
        for (auto& c : body)
            c = static_cast<char>((x = x * 6364136223846793005ull + 1442695040888963407ull) >> 56);
        paths.push_back((folder / ("body" + std::to_string(b))).string());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // md5sum opens it. The write has to come before the body is moved away below.
        std::ofstream(paths.back(), std::ios::binary)
            .write(body.data(), static_cast<std::streamsize>(body.size()));
        downloads.bodies.push_back(std::move(body));
    }
    const std::string list = (folder / "list").string();
    {
        // The inner scope closes and flushes the list before xargs reads it. Its k % kParallel
        // order names each body as often as Run hashes it, without which the sums could not match.
        std::ofstream out(list);
        for (int k = 0; k < downloads.count; ++k)
            out << paths[static_cast<std::size_t>(k % Downloads::kParallel)] << '\n';
    }
    // One object serves every round, so its construction stays out of the timings.
    Engine::Md5Lanes lanes;
    const auto runLanes = [&] {
        return downloads.Run(
            [&] { return lanes.Open(); },
            [&](Engine::Md5Lanes::Stream s, const char* p, std::size_t n) { lanes.Update(s, p, n); },
            [&](Engine::Md5Lanes::Stream s) { return lanes.Final(s); });
    };
    const auto runEvp = [&] {
        return downloads.Run(
            [] {
                // Each body gets its own context, freed in the final step, so the EVP time
                // includes that allocation.
                auto* ctx = EVP_MD_CTX_new();
                EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
                return ctx;
            },
            [](EVP_MD_CTX* ctx, const char* p, std::size_t n) { EVP_DigestUpdate(ctx, p, n); },
            [](EVP_MD_CTX* ctx) {
                Digest d{};
                unsigned int size = 0;
                EVP_DigestFinal_ex(ctx, d.data(), &size);
                EVP_MD_CTX_free(ctx);
                return d;
            });
    };
    RunMd5sumFiles(list);  // warms the page cache
    double bestLanes = 1e9, bestEvp = 1e9, bestSystem = 1e9;
    Digest lanesDigest{}, evpDigest{}, systemDigest{};
    // The three ways take turns within a round, so a slow spell of the machine is less likely to
    // fall on just one of them.
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        lanesDigest = runLanes();
        bestLanes = std::min(bestLanes, Seconds(start));
        start = std::chrono::steady_clock::now();
        evpDigest = runEvp();
        bestEvp = std::min(bestEvp, Seconds(start));
        start = std::chrono::steady_clock::now();
        // This time also covers starting the shell, xargs and md5sum.
        systemDigest = RunMd5sumFiles(list);
        bestSystem = std::min(bestSystem, Seconds(start));
    }
    std::filesystem::remove_all(folder);
    // Counted from the bodies really hashed, which can come to less than totalMiB after the
    // rounding above.
    const double mib = static_cast<double>(downloads.count) * static_cast<double>(bodySize) / (1 << 20);
    std::printf(
        "%d bodies of %zu KiB, %d at a time in %zu KiB pieces (%.0f MiB), best of %d rounds, lanes %s\n",
        downloads.count, bodySize >> 10, Downloads::kParallel, Downloads::kChunk >> 10, mib, rounds,
        lanes.UsesAvx2() ? "AVX2" : "portable");
    std::printf("Md5Lanes   %s  %.3f s  %.0f MiB/s\n", Hex(lanesDigest).c_str(), bestLanes, mib / bestLanes);
    std::printf("EVP MD5    %s  %.3f s  %.0f MiB/s\n", Hex(evpDigest).c_str(), bestEvp, mib / bestEvp);
    std::printf("md5sum     %s  %.3f s  %.0f MiB/s\n", Hex(systemDigest).c_str(), bestSystem,
                mib / bestSystem);
    std::printf("speed-up Md5Lanes / EVP MD5: %.2f, / md5sum: %.2f\n", bestEvp / bestLanes,
                bestSystem / bestLanes);
    return lanesDigest == evpDigest && evpDigest == systemDigest;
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
        // The size is a whole number of MiB, so the 1 MiB blocks end exactly on it.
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
    bool same = systemDigest == ourDigest;
    const std::uint64_t lanesMiB = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 600;
    // LanesCase stands left of && so that both sizes run even after a mismatch. Half the rounds
    // are used, 5 becoming 2, and max keeps 1 from becoming 0.
    for (const std::size_t body : {std::size_t{64} << 10, std::size_t{512} << 10})
        same = LanesCase(body, lanesMiB, std::max(1, rounds / 2)) && same;
    // Only differing digests make the exit status 1; the speed goal is printed but not enforced.
    return same ? 0 : 1;
}
