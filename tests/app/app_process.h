// The built hgame-app run as a user runs it, for the app's tests: a child process with a time limit of its
// own and one around it, its output (standard output and errors together) and its exit status.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/content_server.h"

namespace AppTests {

struct AppResult {
    int status = -1;
    std::string output;
    double seconds = 0;  // how long the run took, wall clock

    // The output's last line (without its line end).
    std::string LastLine() const {
        std::string text = output;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        const auto cut = text.rfind('\n');
        return cut == std::string::npos ? text : text.substr(cut + 1);
    }

    bool Has(std::string_view fragment) const { return output.find(fragment) != std::string::npos; }
    // Where the fragment first shows in the output; npos when it does not.
    std::size_t At(std::string_view fragment) const { return output.find(fragment); }
    int Count(std::string_view fragment) const {
        int n = 0;
        for (auto at = output.find(fragment); at != std::string::npos; at = output.find(fragment, at + 1))
            ++n;
        return n;
    }
    // Whether the fragments appear in this order (each after the one before); names the first one missing.
    ::testing::AssertionResult InOrder(const std::vector<std::string>& fragments) const {
        std::size_t at = 0;
        for (const auto& f : fragments) {
            const auto found = output.find(f, at);
            if (found == std::string::npos)
                return ::testing::AssertionFailure() << "missing (in this order): " << f << "\n" << output;
            at = found + f.size();
        }
        return ::testing::AssertionSuccess();
    }
    // The packages the patch downloaded and verified, as its log names them, in the order they ended.
    std::vector<std::string> Downloads() const {
        static constexpr std::string_view kLine = "PatchSystem:Cache download file : ";
        std::vector<std::string> names;
        for (auto at = output.find(kLine); at != std::string::npos; at = output.find(kLine, at + 1)) {
            const auto from = at + kLine.size();
            names.push_back(output.substr(from, output.find(" : ", from) - from));
        }
        return names;
    }
};

// hgame-app --plain with args, giving up on the game after timeout seconds; env goes before the command
// ("TMPDIR=/x"). The run is killed (status -1) after 90 s, so a hang fails a test instead of stalling it.
inline AppResult RunApp(const std::string& args, int timeout = 60, const std::string& env = "") {
    const std::string command = env + " timeout -s KILL 90 '" + std::string(HGAME_APP_COMMAND) +
                                "' --plain --timeout " + std::to_string(timeout) + " " + args + " 2>&1";
    AppResult run;
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.output.append(buf.data(), n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) && WEXITSTATUS(raw) != 137 ? WEXITSTATUS(raw) : -1;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

// The demo content the build packed: data/ (the app's), server/ (the content server's tree), src/ (what
// was packed) and keys/ (the signing key pair).
inline std::filesystem::path DemoDir() { return HGAME_APP_DEMO_DIR; }

// The root URL (no trailing slash) of a port where a content server was and nothing listens now.
inline std::string GoneServerRoot() {
    TestSupport::ContentServer gone;
    std::string root = gone.Url("");
    root.pop_back();
    return root;
}

}  // namespace AppTests
