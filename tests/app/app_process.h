// The built hgame-app run as a user runs it, for the app's tests: a child process with a time limit of its
// own and one around it, its output (standard output and errors together) and its exit status.
#pragma once
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace AppTests {

struct AppResult {
    int status = -1;
    std::string output;

    int Count(std::string_view fragment) const {
        int n = 0;
        for (auto at = output.find(fragment); at != std::string::npos; at = output.find(fragment, at + 1))
            ++n;
        return n;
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

// hgame-app --plain with args.
inline AppResult RunApp(const std::string& args) {
    const std::string command =
        "timeout 90 '" + std::string(HGAME_APP_COMMAND) + "' --plain --timeout 60 " + args + " 2>&1";
    AppResult run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.output.append(buf.data(), n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// The demo content the build packed: data/ (the app's), server/ (the content server's tree), src/ (what
// was packed) and keys/ (the signing key pair).
inline std::filesystem::path DemoDir() { return HGAME_APP_DEMO_DIR; }

}  // namespace AppTests
