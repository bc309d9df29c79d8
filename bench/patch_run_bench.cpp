// A whole patch run (download, verify, record, cover) against nginx, side by side with curl --parallel
// of the same files followed by md5sum; reports the time ratio, peak memory over the idle app, and the
// frame times of the frame loop during the run, at 30, 60 and 120 frames a second. Content made by the
// project's packer.
//   patch_run_bench [--keep] [--no-curl] [--rounds N] [--fps N]... [--trace FILE] [sets...]
//     sets: "2000x524288", "10000x65536", "1000x65536" (default: the first two)
//     --fps N    runs the patch at N frames a second (repeatable; default 30, 60 and 120)
//     --keep     keeps the packed content in the temp folder and reuses it on the next run (packing 10k
//                packages takes a while); the last run's state is moved aside, deleted after the runs
//     --no-curl  skips the curl + md5sum side (no ratio then); for profiling the patch run alone
//     --trace F  appends each run's time line to F: every frame (its start and length) and every log line
//                but the per-package ones, with the frame it came in, to see where a run waits frames
//     --rounds N each set is measured N times (default 3) at each frame rate, curl and the patch run taking
//                turns in which goes first, and the median ratio is reported: on a shared machine one
//                round's ratio moves with the load. A round whose run did not end with Code 1 and every
//                package fetched fails the bench.
// The patch run's child pid is printed before it starts (for perf report --pid) and its CPU seconds
// (user + sys) are on the result line: a steadier figure than wall time on a busy machine.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/net/http_client.h"
#include "engine/player/player.h"
#include "framework/net/download_manager.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/report_manager.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/game_path.h"
#include "patch/patch_manager.h"
#include "tests/patch/nginx_server.h"
#include "tests/support/scripted_device_host.h"
#include "tools/content_packer.h"
#include "tools/pack_description.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using PatchTests::NginxServer;

namespace {

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }
long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
long CurrentKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Packs count packages of size bytes into root/data (the app) and root/server, in a child process so that
// the packer's memory never counts for the patch run.
bool PackContent(const fs::path& root, int count, std::size_t size) {
    const pid_t pid = fork();
    if (pid == 0) {
        nlohmann::json d = {
            {"game", "demo"},
            {"packageName", "com.example.demo"},
            {"versionName", "1.2.0"},
            {"packages", nlohmann::json::array()},
            {"app", {{"version", 1}, {"packages", nlohmann::json::array()}}},
            {"core", {{"version", 7}, {"url", "core/"}, {"packages", nlohmann::json::array()}}},
            {"common", {{"version", 3}, {"url", "common/"}, {"packages", nlohmann::json::array()}}},
            {"versionRoot", "version"},
            {"cdnRoot", "cdn"}};
        std::mt19937_64 rng(count);
        std::string bytes(size, '\0');
        for (int i = 0; i < count; ++i) {
            for (std::size_t j = 0; j + 8 <= size; j += 8) {
                const auto v = rng();
                std::memcpy(&bytes[j], &v, 8);
            }
            const std::string file = "blobs/b" + std::to_string(i) + ".bin";
            fs::create_directories(root / "src/blobs");
            std::ofstream(root / "src" / file, std::ios::binary).write(bytes.data(), static_cast<long>(size));
            const std::string name = "pkg/p" + std::to_string(i) + ".pelmor3d";
            d["packages"].push_back({{"name", name}, {"entries", {{{"name", "blob"}, {"file", file}}}}});
            d["core"]["packages"].push_back(name);
        }
        d["common"]["packages"].push_back("pkg/p0.pelmor3d");
        try {
            const auto description = ContentPacker::ParseDescription(d, root);
            ContentPacker::Pack(description, {root / "src", root / "data", root / "server", std::nullopt});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pack failed: %s\n", e.what());
            _exit(1);
        }
        fs::remove_all(root / "src");
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double CurlAndMd5(const fs::path& work, const NginxServer& nginx, const std::vector<std::string>& files) {
    const fs::path out = work / "curl";
    fs::create_directories(out);
    {
        std::ofstream cfg(work / "curl.cfg");
        for (std::size_t i = 0; i < files.size(); ++i)
            cfg << "url = \"" << nginx.Url("cdn/core/7/" + files[i]) << "\"\noutput = \""
                << (out / files[i]).string() << "\"\n";
    }
    std::ofstream list(work / "md5.list");
    for (const auto& f : files) list << (out / f).string() << "\n";
    list.close();
    const auto start = Clock::now();
    const std::string cmd = "curl -s --parallel --parallel-max 20 -K " + (work / "curl.cfg").string() +
                            " 2> " + (work / "curl.log").string() + " && xargs -a " +
                            (work / "md5.list").string() + " md5sum > /dev/null";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "curl/md5sum failed\n");
    const double seconds = Seconds(start);
    // curl leaves its files unsynced: their writeback must not fall into the patch run's time (the disk
    // would flush them under the run's own syncs), so it happens here, outside both measurements.
    ::sync();
    return seconds;
}

// On an ext4 without a journal, each new inode's allocation steps over the inodes freed in the last
// minute or more, so thousands of files deleted just before a run are billed to it. The curl side's files
// therefore go only after the patch run, and with --keep a run's leftovers are moved aside (a rename frees
// nothing) into "trash", deleted once every set is measured: a run started within a minute or so of another
// one's end still pays for those deletions.
const char* const kRunLeftovers[] = {"persistent", "nginx", "curl", "curl.cfg", "curl.log", "md5.list"};

void MoveLeftoversAside(const fs::path& root) {
    const fs::path trash = root / "trash" / std::to_string(Clock::now().time_since_epoch().count());
    fs::create_directories(trash);
    for (const char* left : kRunLeftovers)
        if (fs::exists(root / left)) fs::rename(root / left, trash / left);
}

struct RunResult {
    double seconds = 0, longestFrameMs = 0, p99FrameMs = 0;
    long idleKiB = 0, peakKiB = 0;
    int code = -1, frames = 0;
    int fetched = 0, failedDownloads = 0;                 // downloads that succeeded and failed
    int firstDownloadFrame = -1, lastDownloadFrame = -1;  // frames that saw the first and last download end
    int longestFrame = -1;
    // From one frame's start to the next: a wait that overran (a slow file sync in it) shows here.
    double longestIntervalMs = 0, p99IntervalMs = 0;
};

// One patch run in this process, its frame loop paced at fps frames a second; its sandbox below work.
RunResult PatchRun(const fs::path& root, const fs::path& work, const NginxServer& nginx, double fps,
                   const std::string& traceFile) {
    RunResult r;
    Engine::Statics::ResetAll();
    Engine::PlayerOptions options;
    options.dataPath = root / "data";
    options.persistentDataPath = work / "persistent";
    fs::create_directories(options.persistentDataPath);
    options.clock = std::make_shared<Engine::RealClock>();
    Engine::Player player(options);
    auto host = TestSupport::ScriptedDeviceHost::Install();
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
    GameFramework::AppSetting::MineGameName("demo");
    GameFramework::GamePath::Instance().FindMineGamePath();
    Engine::GameObject::Create("VaroSDKManager")->AddComponent<VaroSDK::ReportManager>();
    using VaroSDK::HostSDK::GameActHelper;
    host->Answer(GameActHelper::kClassName, "getPackageName", Engine::JavaString("com.example.demo"));
    host->Answer(GameActHelper::kClassName, "getVersionName", Engine::JavaString("1.2.0"));
    host->Answer(GameActHelper::kClassName, "getGameCDNDomainStatic", Engine::JavaString(nginx.Url("cdn")));
    for (int i = 0; i < 30; ++i) player.Step(1.0 / 60);
    r.idleKiB = CurrentKiB();
    GameFramework::DownloadManager::Instance()->SetWorkingTaskCapacity(20);

    auto manager = CommonGameModule::Patch::PatchManager::Create(nginx.Url("version"),
                                                                 CommonGameModule::Patch::PatchProcess::V2);
    manager->PatchUpdateOverEventHandler.Add(
        {&r, "bench",
         [&r](const auto&, const CommonGameModule::Patch::CoverPatchOverEventArgs& e) { r.code = e.Code; }});
    std::vector<double> frames;
    GameFramework::DownloadManager::Instance()->DownloadSuccess.Add(
        [&r, &frames](Engine::Object*, const GameFramework::DownloadSuccessEventArgs&) {
            if (r.firstDownloadFrame < 0) r.firstDownloadFrame = static_cast<int>(frames.size());
            r.lastDownloadFrame = static_cast<int>(frames.size());
            ++r.fetched;
        });
    GameFramework::DownloadManager::Instance()->DownloadFailure.Add(
        [&r](Engine::Object*, const GameFramework::DownloadFailureEventArgs&) { ++r.failedDownloads; });
    const auto start = Clock::now();
    // Kept in memory during the run and written once it is over, so that tracing costs the run little.
    std::vector<std::string> trace;
    const auto stamp = [&start, &frames] {
        char text[48];
        std::snprintf(text, sizeof text, "%9.2f ms frame %4zu ", Seconds(start) * 1e3, frames.size());
        return std::string(text);
    };
    std::optional<Engine::Debug::SinkId> sink;
    if (!traceFile.empty())
        sink = Engine::Debug::AddSink([&](Engine::LogLevel, const std::string& line) {
            // The per-package lines (thousands of them) say nothing about where a run waits.
            for (const char* each : {"DownPatch下载", "Cache download file", "ReportDown", "DownLoadGame"})
                if (line.find(each) != std::string::npos) return;
            trace.push_back(stamp() + line);
        });
    manager->StartBackDownPatch();
    manager.reset();
    const auto frame = std::chrono::duration<double>(1.0 / fps);
    auto next = Clock::now();
    std::vector<double> intervals;
    auto previousBegin = Clock::now();
    while (r.code < 0 && Seconds(start) < 900) {
        const auto begin = Clock::now();
        if (sink) trace.push_back(stamp() + "begins");
        if (!frames.empty())
            intervals.push_back(std::chrono::duration<double, std::milli>(begin - previousBegin).count());
        previousBegin = begin;
        player.Step(1.0 / fps);
        // The scripted host stands in for the device's SDK and records every call (two reports a package):
        // what it keeps is the stand-in's, not the app's, so it does not count against the run's memory.
        host->ClearCalls();
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        if (sink)
            trace.push_back(stamp() + "(the frame before took " + std::to_string(frames.back()) + " ms)");
        next += std::chrono::duration_cast<Clock::duration>(frame);
        if (next <= Clock::now()) next = Clock::now();
        // As the app's own loop does: the wait returns on network news, so it is called again until the
        // next frame is due; every bit of the gap between frames can move bytes.
        for (double wait; (wait = std::chrono::duration<double>(next - Clock::now()).count()) > 0;)
            Engine::Http::WaitForActivity(wait);
    }
    r.seconds = Seconds(start);
    r.peakKiB = PeakKiB();
    if (sink) {
        Engine::Debug::RemoveSink(*sink);
        std::ofstream out(traceFile, std::ios::app);
        out << "run at " << fps << " fps: " << r.seconds << " s, code " << r.code
            << ", downloads ended in frames " << r.firstDownloadFrame << " to " << r.lastDownloadFrame
            << "\n";
        for (std::size_t i = 0; i < trace.size(); ++i) out << trace[i] << "\n";
    }
    r.frames = static_cast<int>(frames.size());
    if (!frames.empty())
        r.longestFrame = static_cast<int>(std::max_element(frames.begin(), frames.end()) - frames.begin());
    std::sort(frames.begin(), frames.end());
    std::sort(intervals.begin(), intervals.end());
    if (!intervals.empty()) {
        r.longestIntervalMs = intervals.back();
        r.p99IntervalMs = intervals[static_cast<std::size_t>(0.99 * (intervals.size() - 1))];
    }
    if (!frames.empty()) {
        r.longestFrameMs = frames.back();
        r.p99FrameMs = frames[static_cast<std::size_t>(0.99 * (frames.size() - 1))];
    }
    return r;
}

// What one round measured: the patch run's wall time and the curl side's (0 without it).
struct Round {
    double seconds = 0, curl = 0;
    double longestFrameMs = 0, peakOverIdleMiB = 0;
};

// One round: nginx started afresh, curl + md5sum and the patch run in a child (its peak memory is its own),
// in the order asked. Prints the round's line; none when something failed, the run included: it must end
// with Code 1 and every package fetched.
std::optional<Round> MeasureRound(const fs::path& root, const fs::path& work, int count, std::size_t size,
                                  double packed, bool withCurl, bool curlFirst, double fps,
                                  const std::string& traceFile) {
    NginxServer nginx(root / "server", work / "nginx");
    if (!nginx.Running()) {
        std::fprintf(stderr, "nginx did not start: %s\n", nginx.ErrorLog().c_str());
        return std::nullopt;
    }
    std::vector<std::string> files;
    for (const auto& f : fs::directory_iterator(root / "server/cdn/core/7"))
        if (f.path().filename() != "ABFiles.txt") files.push_back(f.path().filename().string());
    double curl = withCurl && curlFirst ? CurlAndMd5(work, nginx, files) : 0;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFd[0]);
        const RunResult r = PatchRun(root, work, nginx, fps, traceFile);
        const auto written = write(pipeFd[1], &r, sizeof r);
        _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    close(pipeFd[1]);
    std::printf("patch run child pid %d\n", static_cast<int>(pid));
    std::fflush(stdout);
    RunResult r;
    const auto got = read(pipeFd[0], &r, sizeof r);
    int status = 0;
    rusage childUsage{};
    wait4(pid, &status, 0, &childUsage);
    if (got != static_cast<ssize_t>(sizeof r)) return std::nullopt;
    if (withCurl && !curlFirst) {
        // The run's files were synced by the run itself; the curl side starts on a quiet disk all the same.
        ::sync();
        curl = CurlAndMd5(work, nginx, files);
    }
    const auto cpuSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    const double user = cpuSeconds(childUsage.ru_utime), sys = cpuSeconds(childUsage.ru_stime);
    char ratioText[64] = "no curl run";
    if (withCurl) std::snprintf(ratioText, sizeof ratioText, "ratio %.2f", r.seconds / curl);
    std::printf(
        "%d packages x %zu bytes (%.0f MiB, packed in %.1f s) at %g fps, %s first: patch run %.2f s (code "
        "%d, "
        "%d fetched, %d failed), CPU %.2f s (user %.2f, sys %.2f, %.0f us a package), curl --parallel 20 + "
        "md5sum %.2f s (%.0f MiB/s), %s; memory idle %ld KiB, peak %ld KiB (+%.1f MiB); %d frames (downloads "
        "ended in frames %d to %d), longest %.1f ms (frame %d), p99 %.1f ms; frame to frame longest %.1f ms, "
        "p99 %.1f ms\n",
        count, size, count * double(size) / 1048576, packed, fps, curlFirst ? "curl" : "patch run", r.seconds,
        r.code, r.fetched, r.failedDownloads, user + sys, user, sys, (user + sys) * 1e6 / count, curl,
        curl > 0 ? count * double(size) / 1048576 / curl : 0.0, ratioText, r.idleKiB, r.peakKiB,
        (r.peakKiB - r.idleKiB) / 1024.0, r.frames, r.firstDownloadFrame, r.lastDownloadFrame,
        r.longestFrameMs, r.longestFrame, r.p99FrameMs, r.longestIntervalMs, r.p99IntervalMs);
    std::fflush(stdout);
    if (r.code != 1 || r.fetched < count || r.failedDownloads > 0) {
        std::fprintf(stderr,
                     "the patch run did not end with Code 1 and every package fetched: the round fails\n");
        return std::nullopt;
    }
    return Round{r.seconds, curl, r.longestFrameMs, (r.peakKiB - r.idleKiB) / 1024.0};
}

// Of sorted values.
double Median(const std::vector<double>& sorted) {
    const std::size_t half = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
}

std::string Fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (NginxServer::Binary().empty()) {
        std::printf("nginx is not installed (scripts/setup-deps installs it); nothing measured\n");
        return 0;
    }
    std::vector<std::pair<int, std::size_t>> sets;
    std::vector<double> rates;
    bool keep = false, withCurl = true;
    std::string traceFile;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--keep") {
            keep = true;
            continue;
        }
        if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        if (a == "--fps" && i + 1 < argc) {
            rates.push_back(std::max(1.0, std::atof(argv[++i])));
            continue;
        }
        if (a == "--trace" && i + 1 < argc) {
            traceFile = argv[++i];
            continue;
        }
        if (a == "--no-curl") {
            withCurl = false;
            continue;
        }
        // A set is COUNTxBYTES: that many packages of that size.
        const std::size_t x = a.find('x');
        char* countEnd = nullptr;
        char* sizeEnd = nullptr;
        const long count = x == std::string::npos ? 0 : std::strtol(a.c_str(), &countEnd, 10);
        const unsigned long size = count > 0 ? std::strtoul(a.c_str() + x + 1, &sizeEnd, 10) : 0;
        if (count <= 0 || countEnd != a.c_str() + x || size == 0 || *sizeEnd != '\0') {
            std::fprintf(
                stderr,
                "usage: patch_run_bench [--keep] [--rounds N] [--fps N]... [--no-curl] [--trace FILE] "
                "[COUNTxBYTES]...\n"
                "  (sets default to 2000x524288 and 10000x65536, rates to 30, 60 and 120 fps)\n");
            return a == "--help" || a == "-h" ? 0 : 2;
        }
        sets.emplace_back(static_cast<int>(count), static_cast<std::size_t>(size));
    }
    if (sets.empty()) sets = {{2000, 512 * 1024}, {10000, 64 * 1024}};
    if (rates.empty()) rates = {30, 60, 120};
    // Every folder a run writes is its own (the process id in its name), so two runs never meet; only the
    // packed content of --keep is shared, packed aside and renamed into place.
    const std::string pid = std::to_string(getpid());
    for (const auto& [count, size] : sets) {
        const std::string set = std::to_string(count) + "x" + std::to_string(size);
        const fs::path root = fs::temp_directory_path() /
                              (keep ? "hgame-patch-bench-" + set : "hgame-patch-bench-" + pid + "-" + set);
        const fs::path work = fs::temp_directory_path() / ("hgame-patch-bench-run-" + pid + "-" + set);
        double packed = 0;
        if (!keep || !fs::exists(root / "packed")) {
            const fs::path packing =
                fs::temp_directory_path() / ("hgame-patch-bench-packing-" + pid + "-" + set);
            fs::remove_all(packing);
            fs::create_directories(packing);
            const auto packStart = Clock::now();
            if (!PackContent(packing, count, size)) return 1;
            packed = Seconds(packStart);
            std::ofstream{packing / "packed"};
            std::error_code ec;
            fs::remove_all(root, ec);
            fs::rename(packing, root, ec);
            if (ec) fs::remove_all(packing);  // another run put its own in place meanwhile
        }
        fs::create_directories(work);
        std::vector<std::vector<Round>> measured(rates.size());
        for (int round = 1; round <= rounds; ++round) {
            for (std::size_t k = 0; k < rates.size(); ++k) {
                MoveLeftoversAside(work);
                // curl and the patch run take turns in which goes first.
                const bool curlFirst = (round + static_cast<int>(k)) % 2 == 1;
                const auto result =
                    MeasureRound(root, work, count, size, packed, withCurl, curlFirst, rates[k], traceFile);
                if (!result) {
                    fs::remove_all(work);
                    if (!keep) fs::remove_all(root);
                    return 1;
                }
                measured[k].push_back(*result);
            }
        }
        const auto median = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            return Median(values);
        };
        for (std::size_t k = 0; k < rates.size(); ++k) {
            std::vector<double> ratios, walls, curls, frames, peaks;
            for (const auto& r : measured[k]) {
                walls.push_back(r.seconds);
                curls.push_back(r.curl);
                frames.push_back(r.longestFrameMs);
                peaks.push_back(r.peakOverIdleMiB);
                if (withCurl) ratios.push_back(r.seconds / r.curl);
            }
            std::string each;
            for (const double r : ratios) each += (each.empty() ? "" : ", ") + Fixed(r);
            std::printf(
                "%d packages x %zu bytes at %g fps: median wall %.2f s (%.0f MiB/s), curl + md5sum %.2f s "
                "(%.0f MiB/s), median ratio %s (%s); longest frame %.1f ms, peak +%.1f MiB over idle (worst "
                "of "
                "%zu rounds)\n",
                count, size, rates[k], median(walls), count * double(size) / 1048576 / median(walls),
                median(curls), withCurl ? count * double(size) / 1048576 / median(curls) : 0.0,
                withCurl ? Fixed(median(ratios)).c_str() : "-", each.c_str(),
                *std::max_element(frames.begin(), frames.end()),
                *std::max_element(peaks.begin(), peaks.end()), measured[k].size());
        }
        if (rates.size() > 1) {
            const auto wallAt = [&](std::size_t k) {
                std::vector<double> walls;
                for (const auto& r : measured[k]) walls.push_back(r.seconds);
                return median(walls);
            };
            std::printf("%d packages x %zu bytes: wall at %g fps over %g fps %.2f (goal within 0.9 to 1.1)\n",
                        count, size, rates.front(), rates.back(), wallAt(0) / wallAt(rates.size() - 1));
        }
        std::fflush(stdout);
        fs::remove_all(work);
        if (!keep) fs::remove_all(root);
    }
    return 0;
}
