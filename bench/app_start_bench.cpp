// The app's start time to "MineGameMain" and to its exit against nginx on loopback, fresh and warm sandbox,
// against one curl fetching the files the app fetched (nginx's access log names them). Goal: warm within 2x.
//   app_start_bench [rounds]   (default 5)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/patch/nginx_server.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using PatchTests::NginxServer;

namespace {

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Takes its own copy, so sorting leaves the rounds in the order they ran. An even count averages
// the middle two: {1, 2, 4, 9} gives (2 + 4) / 2 = 3. An empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The defaults describe a run that failed: RunApp returns them unchanged when no pipe can be made,
// and main gives up on a status other than 0 or a negative entered.
struct AppRun {
    double entered = -1;  // seconds from the start to the line "MineGameMain loaded"; -1: never
    double exited = 0;    // seconds from the start to the exit
    int status = -1;
    std::string output;
};

// Runs hgame-app with args, its output read line by line as it comes.
AppRun RunApp(const std::vector<std::string>& args) {
    AppRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    std::vector<char*> argv;
    // A named local, because argv holds bare pointers into it and into args; both must live until
    // execv has run in the child.
    const std::string command = HGAME_APP_COMMAND;
    argv.push_back(const_cast<char*>(command.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Taken before the fork, so both times include creating the process and loading the program.
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard output and standard error share the one pipe, so the marker line is found on
        // either and an error text ends up in run.output.
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execv(command.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves the stdio buffers copied from the parent
        // unflushed, and 127 reaches main as a failed status.
        _exit(127);
    }
    // The parent has to drop its write end: while it stays open, read would not report the end of
    // the output and the loop below would hang after the app has gone.
    close(out[1]);
    char buf[4096];
    std::string pending;
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
        pending.append(buf, static_cast<size_t>(n));
        // Searches all the output so far rather than the new piece, so a marker split over two
        // reads is still found. Once entered is set the search is skipped.
        if (run.entered < 0 && pending.find("hgame-app: MineGameMain loaded") != std::string::npos)
            run.entered = Seconds(start);
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exited = Seconds(start);
    // An app ended by a signal has no exit code and is reported as -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = std::move(pending);
    return run;
}

// One curl fetching urls one after another over one connection, as the app does; its wall time, or -1.
double Curl(const std::vector<std::string>& urls, const fs::path& folder) {
    // With -f an HTTP error makes curl exit with a code other than 0, so an error page does not
    // pass for a fetched file.
    std::vector<std::string> args = {"curl", "-s", "-f"};
    for (size_t i = 0; i < urls.size(); ++i) {
        args.push_back("-o");
        args.push_back((folder / ("file" + std::to_string(i))).string());
        args.push_back(urls[i]);
    }
    std::vector<char*> argv;
    // The pointers go into the strings of args, so this comes after the last push_back; a later
    // one could move them.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp("curl", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double wall = Seconds(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? wall : -1;
}

// The targets of nginx's access log from line `from` on.
std::vector<std::string> Requests(const fs::path& log, size_t from) {
    // For a line holding "GET /a/b.pkg HTTP/1.1", get is the place of the quote, get + 5 that of
    // the slash, and the text up to the next space gives /a/b.pkg.
    std::vector<std::string> out;
    std::ifstream in(log);
    size_t line = 0;
    for (std::string text; std::getline(in, text); ++line) {
        const auto get = text.find("\"GET /");
        if (line < from || get == std::string::npos) continue;
        out.push_back(text.substr(get + 5, text.find(' ', get + 5) - get - 5));
    }
    return out;
}

// Gives the mark that Requests starts from. Both count every line, whatever its request, so the
// two stay in step; a log that does not exist yet counts as 0.
size_t Lines(const fs::path& log) {
    std::ifstream in(log);
    size_t n = 0;
    for (std::string text; std::getline(in, text);) ++n;
    return n;
}

// The three lists of times grow by one entry a round, at the same index for the same round.
struct Kind {
    const char* name;
    std::string fps;
    bool embedded = false;  // the app's embedded server over the same tree; curl fetches the warm files
    std::vector<double> entered, exited, curl;
    std::vector<std::string> fetched;
};

}  // namespace

int main(int argc, char** argv) {
    if (NginxServer::Binary().empty()) {
        std::printf("nginx is not installed (scripts/setup-deps installs it); nothing measured\n");
        return 0;
    }
    // A word that is not a number reads as 0 and is raised to 1 round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path root = fs::temp_directory_path() / ("hgame-app-start-bench-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "curl");
    const fs::path demo = HGAME_APP_DEMO_DIR;
    NginxServer nginx(demo / "server", root / "nginx");
    if (!nginx.Running()) {
        std::fprintf(stderr, "nginx did not start: %s\n", nginx.ErrorLog().c_str());
        return 1;
    }
    std::string server = nginx.Url("");
    // The logged targets begin with a slash, so the last character of the base address comes off
    // before the two are joined.
    server.pop_back();
    const fs::path log = root / "nginx/access.log";
    const fs::path sandbox = root / "sandbox";

    std::printf("hgame-app %s, against nginx at %s serving %s, %d rounds\n", HGAME_APP_COMMAND,
                server.c_str(), (demo / "server").c_str(), rounds);
    // Beside the two kinds of start: one without the frame pacing (what remains is the start's own work),
    // and one on the app's embedded server, whose shutdown the exit includes.
    Kind fresh{"fresh", "60"}, warm{"warm", "60"}, unpaced{"warm at 1000 fps", "1000"},
        embedded{"warm, embedded", "60", true};
    // The order matters: the fresh start fills the sandbox that the later kinds reuse, and the
    // embedded kind takes its file list from the warm one.
    const std::vector<Kind*> kinds = {&fresh, &warm, &unpaced, &embedded};
    for (int r = 0; r < rounds; ++r) {
        for (Kind* kind : kinds) {
            if (kind == &fresh) fs::remove_all(sandbox);
            // Counted before the app starts, so Requests skips the lines of earlier runs and of
            // curl's own fetches.
            const size_t before = Lines(log);
            std::vector<std::string> args = {"--plain", "--quiet",   "--fps",
                                             kind->fps, "--sandbox", sandbox.string()};
            if (!kind->embedded) args.insert(args.end(), {"--server", server});
            const auto run = RunApp(args);
            if (run.status != 0 || run.entered < 0) {
                std::fprintf(stderr, "hgame-app ended with %d before the game ran:\n%s\n", run.status,
                             run.output.c_str());
                fs::remove_all(root);
                return 1;
            }
            const auto fetched = kind->embedded ? warm.fetched : Requests(log, before);
            // The first list that is not empty is kept for the report; curl fetches the list of
            // the current round.
            if (kind->fetched.empty()) kind->fetched = fetched;
            std::vector<std::string> urls;
            for (const auto& target : fetched) urls.push_back(server + target);
            const double curl = Curl(urls, root / "curl");
            if (curl < 0) {
                std::fprintf(stderr, "curl could not fetch the app's files\n");
                fs::remove_all(root);
                return 1;
            }
            kind->entered.push_back(run.entered);
            kind->exited.push_back(run.exited);
            kind->curl.push_back(curl);
            std::printf(
                "round %d %-16s: MineGameMain after %.3f s, exit after %.3f s; curl of the %zu files %.3f "
                "s\n",
                r + 1, kind->name, run.entered, run.exited, fetched.size(), curl);
        }
    }
    std::printf("\n");
    for (const Kind* kind : {&fresh, &warm}) {
        std::printf("%s start fetches %zu files:", kind->name, kind->fetched.size());
        for (const auto& f : kind->fetched) std::printf(" %s", f.c_str());
        std::printf("\n");
    }
    for (const Kind* kind : kinds) {
        const double entered = Median(kind->entered), curl = Median(kind->curl);
        // A ratio of two medians, not the median of the rounds' ratios: 0.30 s against 0.10 s
        // prints 3.0.
        std::printf("median %-16s: MineGameMain after %.3f s (exit %.3f s), curl %.3f s: ratio %.1f\n",
                    kind->name, entered, Median(kind->exited), curl, entered / curl);
    }
    // The goal is only reported; missing it leaves the exit code at 0.
    const double ratio = Median(warm.entered) / Median(warm.curl);
    std::printf("goal: the warm start within 2x of curl: %s (%.1fx)\n", ratio <= 2 ? "met" : "not met",
                ratio);
    fs::remove_all(root);
    return 0;
}
