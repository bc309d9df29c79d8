// Downloads from a real nginx on loopback through DownloadManager under Player::Run, against curl in the same
// run: one 200 MiB file (curl -o) and 256 files of 4 MiB (curl --parallel --parallel-max 20), each plain
// (against curl) and asking for the MD5 (against curl + md5sum), then the 200 MiB file as one web request,
// each at 30, 60 and 120 frames a second. Prints wall times, the longest
// and 99th-percentile frame, peak memory, and how far the wall time moves with the frame rate.
// Usage: download_bench [rounds] [--big MiB] [--files N] [--file-mib MiB] [--fps N]...
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/statics.h"
#include "engine/core/time.h"
#include "engine/player/player.h"
#include "framework/net/download_manager.h"
#include "framework/net/web_request_manager.h"

// Writes test files below a temporary folder, serves them from an nginx of its own and times the
// engine's managers and curl on the same URLs, round by round. An engine run gets a new player,
// queues its work on a manager and steps frames until the callbacks report the end; a curl or
// md5sum run is a child process measured when it is reaped. Both yield a Result, and main adds the
// files that differ from their sources before it deletes the outputs. Medians over the rounds make
// the summary, while the exit code depends on failures and not on the speed goals.
extern char** environ;

namespace {
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

double Since(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Counts the calling thread alone, so the cpu figure of an engine run is what the frame loop's
// thread spent. Work done on other threads is not in it, whereas curl's figure covers its whole
// process.
double ThreadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Built by appending: GCC 12 at -O3 warns falsely on "literal" + std::string.
std::string Name(const char* prefix, size_t index) {
    std::string name(prefix);
    name += std::to_string(index);
    name += ".bin";
    return name;
}

// "VmRSS" or "VmHWM" of this process, in KiB.
long StatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon is checked right after the key, so a key that is merely the beginning of a longer
    // name does not match. atol then skips the blanks: "VmRSS:   5120 kB" gives 5120. A key that
    // is not there gives -1.
    const size_t keyLength = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength && line[keyLength] == ':')
            return std::atol(line.c_str() + keyLength + 1);
    return -1;
}

// Starts the peak-memory mark afresh (Linux 4.0 and later).
bool ResetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The stream buffers what it is given, so only the flush tells whether the kernel accepted the
    // write.
    return static_cast<bool>(clear.flush());
}

// Both lists get their entries together, so they have the same length: one less than the number of
// frames begun.
struct Frames {
    std::vector<double> intervals;  // start of one frame to the start of the next
    std::vector<double> steps;      // the work of one frame
};

// Nearest rank on a sorted copy: the result is a value that was measured, not one between two.
// With 150 values and p = 0.99 the rank is ceil(148.5) = 149, which is index 148; p = 1 gives the
// largest value.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

// One row of the table. A run whose end was not seen keeps a wall time of 0.
struct Result {
    double wall = 0, cpu = 0;
    double longestInterval = 0, p99Interval = 0, longestStep = 0, p99Step = 0;
    long peakKiB = 0;  // above the resident size at the start
    int failures = 0;
};

void Summarise(const Frames& frames, Result& result) {
    result.longestInterval = Percentile(frames.intervals, 1.0);
    result.p99Interval = Percentile(frames.intervals, 0.99);
    result.longestStep = Percentile(frames.steps, 1.0);
    result.p99Step = Percentile(frames.steps, 0.99);
}

// Runs frames at fps per second on the real clock until done(), recording each frame.
void RunFrames(Engine::Player& player, const std::function<bool()>& done, Frames& frames, double fps) {
    // Empty in the first frame, which has no earlier start to measure from, so recording begins
    // with the second.
    std::optional<SteadyClock::time_point> last;
    player.Run(
        [&] {
            const auto now = SteadyClock::now();
            if (last) {
                frames.intervals.push_back(std::chrono::duration<double>(now - *last).count());
                // Read at the start of the next frame, when the step that belongs to the interval
                // just recorded is over.
                frames.steps.push_back(player.lastStepSeconds());
            }
            last = now;
            // The end is noticed only when a frame begins. That is why the callbacks take the wall
            // time themselves: otherwise it would include the wait for this check, up to 33 ms at
            // 30 frames a second.
            return !done();
        },
        fps);
}

// The order counts: the statics are reset, then the player is built, and only after that do the
// callers ask for their manager's Instance().
std::unique_ptr<Engine::Player> NewPlayer(const fs::path& folder) {
    Engine::Statics::ResetAll();
    Engine::PlayerOptions options;
    options.dataPath = folder;
    options.persistentDataPath = folder;
    options.clock = std::make_shared<Engine::RealClock>();
    return std::make_unique<Engine::Player>(options);
}

Result RunManager(const std::vector<std::string>& urls, const std::vector<fs::path>& outputs, double fps,
                  GameFramework::DownloadDigest digest) {
    // The folder of the first output serves as the player's data folder, so outputs must not be
    // empty.
    auto player = NewPlayer(outputs.front().parent_path());
    auto* manager = GameFramework::DownloadManager::Instance();
    const int total = static_cast<int>(urls.size());
    int finished = 0;
    Result result;
    const auto start = SteadyClock::now();
    // Successes and failures both count towards the total, so a failed file does not keep the run
    // going. The wall time is taken at the last of them, with 256 files at the 256th call.
    const auto finish = [&] {
        if (++finished == total) result.wall = Since(start);
    };
    // The handlers refer to this function's locals, which stay alive while RunFrames drives the
    // downloads.
    manager->DownloadSuccess.Add([&](Engine::Object*, const GameFramework::DownloadSuccessEventArgs& e) {
        // An asked digest that did not come counts against the run.
        if (digest == GameFramework::DownloadDigest::Md5 && e.Md5.size() != 32) ++result.failures;
        finish();
    });
    manager->DownloadFailure.Add([&](Engine::Object*, const GameFramework::DownloadFailureEventArgs& e) {
        ++result.failures;
        std::fprintf(stderr, "failed %s: %s\n", e.DownloadUri.c_str(), e.ErrorMessage.c_str());
        finish();
    });
    // Read once the player exists, so its own memory is part of the base and not of the peak.
    const long rssBefore = StatusKiB("VmRSS");
    ResetPeakRss();
    // Started before the downloads are queued, so the cost of AddDownload counts too.
    const double cpu = ThreadCpuSeconds();
    for (size_t i = 0; i < urls.size(); ++i)
        manager->AddDownload(outputs[i].string(), urls[i], 0, std::any(),
                             GameFramework::DownloadWrite::Temporary, digest);
    Frames frames;
    RunFrames(
        *player, [&] { return finished == total; }, frames, fps);
    result.cpu = ThreadCpuSeconds() - cpu;
    // The high-water mark less the base: 90,000 KiB after 60,000 KiB leaves 30,000 KiB, printed as
    // 29.3 MiB.
    result.peakKiB = StatusKiB("VmHWM") - rssBefore;
    Summarise(frames, result);
    return result;
}

Result RunWebRequest(const std::string& url, size_t expectedSize, const fs::path& folder, double fps) {
    auto player = NewPlayer(folder);
    auto* manager = GameFramework::WebRequestManager::Instance();
    // The body is far larger than any the app keeps in memory; the bench measures the path, not the bound.
    manager->SetMaxResponseBytes(static_cast<std::int64_t>(expectedSize) + 1);
    Result result;
    bool finished = false;
    const long rssBefore = StatusKiB("VmRSS");
    ResetPeakRss();
    const auto start = SteadyClock::now();
    const double cpu = ThreadCpuSeconds();
    // The start event is passed over; any other code ends the run, whatever its outcome. The type
    // of the event then tells a success from a failure.
    manager->AddWebRequest(url, [&](int code, const GameFramework::GameFrameworkEventArgs& e) {
        if (code == GameFramework::WebRequestManager::kStart) return;
        finished = true;
        // Taken before the body is looked at, so the check does not count towards the time.
        result.wall = Since(start);
        const auto* success = dynamic_cast<const GameFramework::WebRequestSuccessEventArgs*>(&e);
        // Only the size of the body is compared, not its content. A success with another size
        // counts as a failure but prints no message.
        if (!success || success->GetWebResponseBytes().size() != expectedSize) {
            result.failures = 1;
            if (const auto* failure = dynamic_cast<const GameFramework::WebRequestFailureEventArgs*>(&e))
                std::fprintf(stderr, "web request failed: %s\n", failure->ErrorMessage.c_str());
        }
    });
    Frames frames;
    RunFrames(
        *player, [&] { return finished; }, frames, fps);
    result.cpu = ThreadCpuSeconds() - cpu;
    result.peakKiB = StatusKiB("VmHWM") - rssBefore;
    Summarise(frames, result);
    return result;
}

// Spawns a program with stderr to a log; returns its pid, or 0.
pid_t Spawn(const std::vector<std::string>& args, const std::string& logPath) {
    std::vector<char*> argv;
    // posix_spawnp wants writable strings, so argv points into this copy, which has to outlive the
    // call.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added: standard error is opened on the log first, and
    // standard output is then made a duplicate of it. The log is truncated each time, so it holds
    // the latest run alone.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // md5sum's digests (curl -o writes nothing there) go to the log too, not between the bench's rows.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t pid = 0;
    // The error number is the return value and not errno, hence strerror(spawned) below. A name
    // without a slash is looked up in PATH.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(spawned));
        return 0;
    }
    return pid;
}

// Runs any command, md5sum as well as curl. The clock starts before the spawn, so the program's
// own start is part of its wall time.
Result RunCurl(std::vector<std::string> args, const std::string& logPath) {
    Result result;
    const auto start = SteadyClock::now();
    const pid_t pid = Spawn(args, logPath);
    if (pid == 0) {
        result.failures = 1;
        return result;
    }
    int status = 0;
    rusage usage{};
    // Reaps the child and fetches its resource use in one call, so the figures belong to this
    // child and not to all the children so far.
    wait4(pid, &status, 0, &usage);
    result.wall = Since(start);
    result.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    // Linux gives this in KiB. It is the peak of the whole process, with no base taken off as in
    // the engine's runs.
    result.peakKiB = usage.ru_maxrss;
    // A signal or a bad exit code counts as one failure, however many files are affected; CountBad
    // adds those file by file.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result.failures = 1;
    return result;
}

Result RunCurlParallel(const std::vector<std::string>& urls, const std::vector<fs::path>& outputs,
                       const fs::path& config) {
    {
        // The inner scope closes the stream, so the whole list is on disk before curl reads it. A
        // config file also keeps hundreds of URL and output pairs off the command line.
        std::ofstream cfg(config);
        for (size_t i = 0; i < urls.size(); ++i)
            cfg << "url = \"" << urls[i] << "\"\noutput = \"" << outputs[i].string() << "\"\n";
    }
    // With --parallel curl draws its progress meter even when silent; it goes to the log.
    return RunCurl({"curl", "-s", "-f", "--parallel", "--parallel-max", "20", "-K", config.string()},
                   config.string() + ".log");
}

// Each file differs, so nothing passes by accident; the content is cheap to make.
void WriteFile(const fs::path& path, size_t size, size_t seed) {
    std::string block(1 << 20, '\0');
    std::ofstream out(path, std::ios::binary);
    for (size_t written = 0; written < size; written += block.size()) {
        // Changes one byte in 64, which is what keeps the content cheap. written is a multiple of
        // 1 MiB and so leaves the low byte alone: within a file these bytes repeat from block to
        // block, and the text below is what tells the blocks apart.
        for (size_t i = 0; i < block.size(); i += 64) block[i] = static_cast<char>(seed * 131 + written + i);
        // Overwrites the front of the block with the seed and the byte offset: the second block of
        // file 3 begins with "file 3 block 1048576". At most 48 bytes are written, the closing
        // null included.
        std::snprintf(block.data(), 48, "file %zu block %zu", seed, written);
        // Cuts the last block to what is left; main asks for whole MiB, so there each block goes
        // out in full. A size of 0 leaves an empty file.
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
    }
}

bool SameContent(const fs::path& a, const fs::path& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    // A missing output is a difference, so a download that wrote no file is counted as bad.
    if (!x || !y) return false;
    std::vector<char> p(1 << 20), q(1 << 20);
    while (x && y) {
        x.read(p.data(), static_cast<std::streamsize>(p.size()));
        y.read(q.data(), static_cast<std::streamsize>(q.size()));
        // The last read comes back short and ends the loop. Two files of 4 MiB take four full
        // reads and a fifth of 0 bytes, which compares equal and sets the end mark on both.
        if (x.gcount() != y.gcount() || std::memcmp(p.data(), q.data(), static_cast<size_t>(x.gcount())) != 0)
            return false;
    }
    // Both must have stopped at their end; a stream that stopped on a read error makes the files
    // count as different.
    return x.eof() && y.eof();
}

// Pairs the files by index, so outputs must hold at least as many paths as sources, in the same
// order.
int CountBad(const std::vector<fs::path>& sources, const std::vector<fs::path>& outputs) {
    int bad = 0;
    for (size_t i = 0; i < sources.size(); ++i) bad += SameContent(sources[i], outputs[i]) ? 0 : 1;
    return bad;
}

std::string FindProgram(const char* name, const char* fallback) {
    if (const char* path = std::getenv("PATH")) {
        std::string list(path);
        size_t begin = 0;
        while (begin <= list.size()) {
            // find gives npos for the last entry, and min turns that into the end of the list. For
            // "/bin:/usr/bin" the entries are 0 to 4 and 5 to 13; begin then becomes 14, past the
            // size of 13, and the loop stops.
            const size_t end = std::min(list.find(':', begin), list.size());
            const fs::path candidate = fs::path(list.substr(begin, end - begin)) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
            begin = end + 1;
        }
    }
    // Tried when PATH is unset or does not have the program; an empty result means it was not
    // found at all.
    return ::access(fallback, X_OK) == 0 ? fallback : "";
}

// Binding to port 0, the value addr starts with, lets the kernel choose a free port, which
// getsockname then reads back. The port is released again before nginx takes it, so another
// process can get in between; Start tries again with a new one in that case. 0 means that no port
// was found.
int FreeLoopbackPort() {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    int port = 0;
    if (::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    ::close(sock);
    return port;
}

// A completed connection is enough; no HTTP request is sent, so the check shows that something
// listens on the port and not what it would serve.
bool Answers(int port) {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(sock);
    return ok;
}

// Interrupted, the bench still stops its nginx.
volatile sig_atomic_t g_nginxPid = 0;
// Uses only calls that are allowed in a signal handler. With the default action restored, raising
// the signal again ends the bench the way that signal normally would, so its caller sees the true
// cause.
extern "C" void StopOnSignal(int signal) {
    if (g_nginxPid > 0) ::kill(static_cast<pid_t>(g_nginxPid), SIGTERM);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// nginx in the foreground with every path of its own below folder, serving root; stopped by its pid.
class Nginx {
public:
    bool Start(const fs::path& folder, const fs::path& root) {
        const std::string binary = FindProgram("nginx", "/usr/sbin/nginx");
        if (binary.empty()) {
            std::fprintf(stderr, "nginx not found: run scripts/setup-deps\n");
            return false;
        }
        // Each attempt writes a new config with a new port. A server that already runs makes the
        // loop fall through and the method return true.
        for (int attempt = 0; attempt < 3 && pid_ == 0; ++attempt) {
            port_ = FreeLoopbackPort();
            const fs::path conf = folder / "nginx.conf";
            {
                std::ofstream out(conf);
                const std::string f = folder.string();
                // As root the workers would switch to "nobody", who cannot read a private temp folder.
                if (::geteuid() == 0) out << "user root;\n";
                // "daemon off" keeps nginx the direct child of the bench, so the pid from Spawn is
                // the one to wait for and to stop.
                out << "daemon off;\nworker_processes 4;\npid " << f << "/nginx.pid;\n"
                    << "error_log " << f << "/error.log warn;\n"
                    << "events { worker_connections 512; }\n"
                    << "http {\n  access_log off;\n  sendfile on;\n  tcp_nopush on;\n"
                    << "  keepalive_requests 100000;\n  default_type application/octet-stream;\n"
                    << "  client_body_temp_path " << f << "/client_body;\n"
                    << "  proxy_temp_path " << f << "/proxy;\n  fastcgi_temp_path " << f << "/fastcgi;\n"
                    << "  uwsgi_temp_path " << f << "/uwsgi;\n  scgi_temp_path " << f << "/scgi;\n"
                    << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root.string()
                    << ";\n  }\n}\n";
            }
            const pid_t pid = Spawn(
                {binary, "-p", folder.string(), "-c", conf.string(), "-e", (folder / "error.log").string()},
                (folder / "stderr.log").string());
            // A program that cannot be started at all ends the method at once; another port would
            // not help.
            if (pid == 0) return false;
            // Up to 250 tries with a pause of 20 ms, so about 5 s for each attempt.
            for (int i = 0; i < 250; ++i) {
                int status = 0;
                // Asked before the port is tried: if nginx died because another process holds the
                // port, the connection would succeed against that process.
                if (::waitpid(pid, &status, WNOHANG) == pid) break;  // died: port taken, or a bad config
                if (Answers(port_)) {
                    pid_ = pid;
                    g_nginxPid = pid;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (pid_ == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                std::ifstream log(folder / "error.log");
                std::fprintf(stderr, "nginx did not start:\n%s\n",
                             std::string(std::istreambuf_iterator<char>(log), {}).c_str());
            }
        }
        return pid_ != 0;
    }

    // May be called twice, as happens when main stops the server and the destructor runs later. It
    // waits for nginx to end, then clears the global pid, so the signal handler does not signal a
    // process that is gone.
    void Stop() {
        if (pid_ == 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
        g_nginxPid = 0;
    }

    ~Nginx() { Stop(); }

    // The path comes without a leading slash: "big.bin" and not "/big.bin".
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }

private:
    pid_t pid_ = 0;
    int port_ = 0;
};

void RemoveFiles(const std::vector<fs::path>& files) {
    // With an error code, remove does not throw, and a file that does not exist is no error; the
    // first round has no outputs to delete yet.
    std::error_code ec;
    for (const auto& f : files) fs::remove(f, ec);
}

// Takes the upper of the two middle values for an even count and averages nothing: of 4 rounds it
// returns the third smallest. The list must not be empty, which holds because main runs at least
// one round.
double Median(std::vector<Result> v, double Result::*field) {
    std::sort(v.begin(), v.end(), [field](const Result& a, const Result& b) { return a.*field < b.*field; });
    return v[v.size() / 2].*field;
}

// Starts from 0, so an empty list gives 0.
double Max(const std::vector<Result>& v, double Result::*field) {
    double m = 0;
    for (const auto& r : v) m = std::max(m, r.*field);
    return m;
}

// Converts as it prints: KiB to MiB and seconds to milliseconds. Runs without frames leave those
// four columns out, so their failure count follows the peak directly.
void PrintRow(int round, const char* client, const Result& r, bool frames) {
    std::printf("%-5d %-40s %8.3f %8.3f %8.1f", round, client, r.wall, r.cpu,
                static_cast<double>(r.peakKiB) / 1024.0);
    if (frames)
        std::printf(" %8.1f %8.1f %8.1f %8.1f", r.longestInterval * 1e3, r.p99Interval * 1e3,
                    r.longestStep * 1e3, r.p99Step * 1e3);
    std::printf(" %4d\n", r.failures);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3, files = 256;
    size_t bigMiB = 200, fileMiB = 4;
    std::vector<double> rates;
    // --fps may be given several times, each adding a rate of at least 1. What is not a known
    // option followed by a value is read as the number of rounds, and text that is no number gives
    // 1 round.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--big" && i + 1 < argc)
            bigMiB = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--files" && i + 1 < argc)
            files = std::atoi(argv[++i]);
        else if (a == "--file-mib" && i + 1 < argc)
            fileMiB = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--fps" && i + 1 < argc)
            rates.push_back(std::max(1.0, std::atof(argv[++i])));
        else
            rounds = std::max(1, std::atoi(a.c_str()));
    }
    if (rates.empty()) rates = {30, 60, 120};
    files = std::max(files, 1);
    ::signal(SIGPIPE, SIG_IGN);
    // Installed before nginx is started, so the handler is in place by the time there is a server
    // to stop.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, StopOnSignal);
    std::string leaf("hgame-download-bench-");
    leaf += std::to_string(getpid());
    const fs::path root = fs::temp_directory_path() / leaf;
    const fs::path serve = root / "serve", out = root / "out";
    fs::create_directories(serve / "set");
    fs::create_directories(out / "set");
    fs::create_directories(root / "nginx");

    // MiB to bytes: 200 << 20 is 209,715,200.
    const size_t bigSize = bigMiB << 20, fileSize = fileMiB << 20;
    std::vector<fs::path> bigSource{serve / "big.bin"}, bigOutput{out / "big.bin"};
    // The seed lies outside those of the default set, 0 to 255, so the big file shares its content
    // with none of them.
    WriteFile(bigSource[0], bigSize, 999999);
    std::vector<fs::path> setSources, setOutputs;
    for (int f = 0; f < files; ++f) {
        setSources.push_back(serve / "set" / Name("f", static_cast<size_t>(f)));
        setOutputs.push_back(out / "set" / Name("f", static_cast<size_t>(f)));
        WriteFile(setSources.back(), fileSize, static_cast<size_t>(f));
    }

    // Its destructor stops the server on whichever way main returns.
    Nginx nginx;
    if (!nginx.Start(root / "nginx", serve)) {
        fs::remove_all(root);
        return 2;
    }
    const std::vector<std::string> bigUrl{nginx.Url("big.bin")};
    std::vector<std::string> setUrls;
    for (int f = 0; f < files; ++f) setUrls.push_back(nginx.Url("set/" + Name("f", static_cast<size_t>(f))));

    std::printf("nginx on 127.0.0.1: 1 file of %zu MiB; %d files of %zu MiB (20 at once); %d rounds at",
                bigMiB, files, fileMiB, rounds);
    for (const double fps : rates) std::printf(" %g", fps);
    std::printf(" fps\n%-5s %-40s %8s %8s %8s %8s %8s %8s %8s %4s\n", "round", "client", "wall s", "cpu s",
                "peak MiB", "frame ms", "p99 ms", "step ms", "p99 ms", "bad");
    // Ours per frame rate; curl's once a round, taking turns with ours in which starts the round.
    struct AtRate {
        // One list per kind of run, with one entry a round. ours[k] belongs to rates[k].
        std::vector<Result> big, set, bigHashed, setHashed, web;
    };
    std::vector<AtRate> ours(rates.size());
    // md5sum over curl's files: a download that asks for the MD5 hashes what it writes, so curl + md5sum is
    // its like.
    std::vector<Result> bigCurl, setCurl, bigMd5, setMd5;
    // Reads the files curl has just written, so it has to run before they are removed.
    const auto md5sum = [&](const std::vector<fs::path>& written) {
        std::vector<std::string> args{"md5sum"};
        for (const auto& f : written) args.push_back(f.string());
        return RunCurl(args, (root / "md5sum.log").string());
    };
    const auto label = [](const char* what, double fps) {
        char text[64];
        // A text longer than 63 characters would be cut, not written past the buffer.
        std::snprintf(text, sizeof text, "%s @%g fps", what, fps);
        return std::string(text);
    };
    const auto curlBig = [&](int r) {
        // Old outputs go first: a file left from an earlier run would otherwise pass the
        // comparison although this run wrote nothing.
        RemoveFiles(bigOutput);
        bigCurl.push_back(RunCurl({"curl", "-s", "-f", "-o", bigOutput[0].string(), bigUrl[0]},
                                  (root / "curl-big.log").string()));
        // Compared after RunCurl has returned, so the reading is not part of curl's time.
        bigCurl.back().failures += CountBad(bigSource, bigOutput);
        PrintRow(r, "curl -o, one file", bigCurl.back(), false);
        bigMd5.push_back(md5sum(bigOutput));
        PrintRow(r, "md5sum of curl's file", bigMd5.back(), false);
        RemoveFiles(bigOutput);
    };
    const auto curlSet = [&](int r) {
        RemoveFiles(setOutputs);
        setCurl.push_back(RunCurlParallel(setUrls, setOutputs, root / "curl.cfg"));
        setCurl.back().failures += CountBad(setSources, setOutputs);
        PrintRow(r, "curl --parallel-max 20, set", setCurl.back(), false);
        setMd5.push_back(md5sum(setOutputs));
        PrintRow(r, "md5sum of curl's set", setMd5.back(), false);
        RemoveFiles(setOutputs);
    };
    // Clears, runs, compares and clears again, as for curl. The failure count is a sum of checks
    // and not of files: a download that fails and leaves no file adds one in its handler and one
    // in the comparison.
    const auto runOurs = [&](int r, const char* what, double fps, const std::vector<std::string>& urls,
                             const std::vector<fs::path>& sources, const std::vector<fs::path>& outputs,
                             GameFramework::DownloadDigest digest, std::vector<Result>& results) {
        RemoveFiles(outputs);
        results.push_back(RunManager(urls, outputs, fps, digest));
        results.back().failures += CountBad(sources, outputs);
        PrintRow(r, label(what, fps).c_str(), results.back(), true);
        RemoveFiles(outputs);
    };
    // Each rate in turn, without and then with the MD5 digest.
    const auto runOursAtRates = [&](int r, const std::string& what, const std::vector<std::string>& urls,
                                    const std::vector<fs::path>& sources,
                                    const std::vector<fs::path>& outputs, std::vector<Result> AtRate::*plain,
                                    std::vector<Result> AtRate::*hashed) {
        // The member pointers choose which lists of AtRate receive the results, so one loop serves
        // both the single file and the set.
        for (size_t k = 0; k < rates.size(); ++k) {
            runOurs(r, what.c_str(), rates[k], urls, sources, outputs, GameFramework::DownloadDigest::None,
                    ours[k].*plain);
            runOurs(r, (what + ", MD5").c_str(), rates[k], urls, sources, outputs,
                    GameFramework::DownloadDigest::Md5, ours[k].*hashed);
        }
    };
    for (int r = 1; r <= rounds; ++r) {
        // Round 1 runs curl before ours for the big file and again for the set; round 2 runs ours
        // first both times. Neither side profits in each round from what the other left in the
        // system's caches.
        const bool curlFirst = r % 2 == 1;
        if (curlFirst) curlBig(r);
        runOursAtRates(r, "DownloadManager, one file", bigUrl, bigSource, bigOutput, &AtRate::big,
                       &AtRate::bigHashed);
        if (!curlFirst) curlBig(r);
        if (curlFirst) curlSet(r);
        runOursAtRates(r, "DownloadManager, set", setUrls, setSources, setOutputs, &AtRate::set,
                       &AtRate::setHashed);
        if (!curlFirst) curlSet(r);
        for (size_t k = 0; k < rates.size(); ++k) {
            // The body stays in memory, so there are no outputs to compare or remove; the folder
            // serves only as the player's data path.
            ours[k].web.push_back(RunWebRequest(bigUrl[0], bigSize, out, rates[k]));
            PrintRow(r, label("WebRequestManager, one body", rates[k]).c_str(), ours[k].web.back(), true);
        }
    }
    nginx.Stop();

    bool ok = true;
    for (const auto* list : {&bigCurl, &setCurl, &bigMd5, &setMd5})
        for (const auto& result : *list) ok = ok && result.failures == 0;
    for (const auto& at : ours)
        for (const auto* list : {&at.big, &at.set, &at.bigHashed, &at.setHashed, &at.web})
            for (const auto& result : *list) ok = ok && result.failures == 0;
    const double curlBigWall = Median(bigCurl, &Result::wall), curlSetWall = Median(setCurl, &Result::wall);
    // In MiB, so dividing by a wall time gives MiB/s: 256 files of 4 MiB make 1,024, and 2 s would
    // print 512.
    const double bigTotal = static_cast<double>(bigMiB), setTotal = static_cast<double>(files) * fileMiB;
    std::printf("\ncurl: one file %.3f s (%.0f MiB/s), set %.3f s (%.0f MiB/s)\n", curlBigWall,
                bigTotal / curlBigWall, curlSetWall, setTotal / curlSetWall);
    // The two medians are taken apart and then added, as if md5sum ran right after curl.
    const double md5Big = Median(bigMd5, &Result::wall), md5Set = Median(setMd5, &Result::wall);
    std::printf("curl + md5sum (what the download asking for the MD5 does): one file %.3f s, set %.3f s\n",
                curlBigWall + md5Big, curlSetWall + md5Set);
    // The worst value over all rounds of the four download kinds, in milliseconds; for the p99
    // field that is the worst round's p99. The web requests are left out, so the frame figures
    // below speak for the downloads alone.
    const auto longest = [](const AtRate& at, double Result::*what) {
        double most = 0;
        for (const auto* list : {&at.big, &at.set, &at.bigHashed, &at.setHashed})
            most = std::max(most, Max(*list, what));
        return most * 1e3;
    };
    for (size_t k = 0; k < rates.size(); ++k) {
        const auto& at = ours[k];
        // Ratios below divide these medians by curl's: 2.2 s against 2.0 s prints 1.10, just
        // within the goal.
        const double big = Median(at.big, &Result::wall), set = Median(at.set, &Result::wall);
        const double bigHashed = Median(at.bigHashed, &Result::wall);
        const double setHashed = Median(at.setHashed, &Result::wall);
        std::printf(
            "%g fps: one file %.3f s (%.0f MiB/s), ratio %.2f of curl (goal <= 1.1); set %.3f s (%.0f "
            "MiB/s), "
            "ratio %.2f of curl (goal <= 1.1)\n"
            "  with MD5: one file %.3f s, %.2f of curl + md5sum; set %.3f s, %.2f of curl + md5sum\n"
            "  longest frame %.1f ms, worst p99 %.1f ms (goal <= 20), longest step %.1f ms; web request %.3f "
            "s, "
            "peak %.0f MiB\n",
            rates[k], big, bigTotal / big, big / curlBigWall, set, setTotal / set, set / curlSetWall,
            bigHashed, bigHashed / (curlBigWall + md5Big), setHashed, setHashed / (curlSetWall + md5Set),
            longest(at, &Result::longestInterval), longest(at, &Result::p99Interval),
            longest(at, &Result::longestStep), Median(at.web, &Result::wall),
            static_cast<double>(std::max_element(at.web.begin(), at.web.end(),
                                                 [](auto& a, auto& b) { return a.peakKiB < b.peakKiB; })
                                    ->peakKiB) /
                1024.0);
    }
    // With a single rate there is nothing to compare, so the line is left out.
    if (rates.size() > 1) {
        // The lowest rate against the highest: the wall time may not depend on the frame rate.
        const auto spread = [&](std::vector<Result> AtRate::*list) {
            // 2.1 s at the first rate and 2.0 s at the last give 1.05, within the goal; a wall
            // time tied to the frame rate would come out far from 1.
            return Median(ours.front().*list, &Result::wall) / Median(ours.back().*list, &Result::wall);
        };
        std::printf(
            "wall at %g fps over %g fps: one file %.2f, set %.2f; with MD5 %.2f and %.2f (goal within 0.9 to "
            "1.1)\n",
            rates.front(), rates.back(), spread(&AtRate::big), spread(&AtRate::set),
            spread(&AtRate::bigHashed), spread(&AtRate::setHashed));
    }
    fs::remove_all(root);
    return ok ? 0 : 1;
}
