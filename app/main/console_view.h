// What the app shows on its console: the log (in colour on a terminal, plain lines when piped) and the
// loading screen's progress, as a bar with bytes, speed and time left on a terminal, as lines when piped.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "framework/core/msg_args.h"

namespace HGameApp {

class ConsoleView {
public:
    // quiet: only warnings, errors and the app's own lines.
    ConsoleView(bool terminal, bool quiet);
    ~ConsoleView();
    ConsoleView(const ConsoleView&) = delete;
    ConsoleView& operator=(const ConsoleView&) = delete;

    // Subscribes to the patch system's progress messages (again after the framework dropped its listeners).
    void Listen();
    // Once per frame: the bar, redrawn when something changed.
    void Frame();
    // A line of the app itself, always shown.
    void Say(const std::string& text, bool error = false);
    // Clears the bar before the app ends.
    void Finish();

    // Bytes fetched so far and in all, from the last progress message.
    double downBytes() const { return downBytes_; }

private:
    void OnProgress(const GameFramework::MsgArgs& args);
    void Write(Engine::LogLevel level, const std::string& text);
    void ClearBar();
    void DrawBar();

    bool terminal_;
    bool quiet_;
    Engine::Debug::SinkId sink_{};
    bool barShown_ = false;
    float shownProgress_ = -1;
    int downCount_ = 0, totalCount_ = 0;
    double downBytes_ = 0, totalBytes_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace HGameApp
