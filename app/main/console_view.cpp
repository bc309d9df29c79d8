// The app's console.
#include "app/main/console_view.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <regex>

#include "engine/ui/slider.h"
#include "framework/core/msg_dispatcher.h"
#include "launcher/h_loading_ui.h"
#include "launcher/h_manager.h"
#include "patch/down_patch_info.h"
#include "patch/path_event.h"

namespace HGameApp {
namespace {
// The log's colour markup, which a console shows as colours or drops.
std::string StripMarkup(const std::string& text) {
    static const std::regex markup(R"(</?color[^>]*>|</?b>)");
    return std::regex_replace(text, markup, "");
}

std::string Megabytes(double bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", bytes / 1048576.0);
    return buf;
}

float LoadingProgress() {
    auto* screens = HotGameStart::HManager::Instance();
    auto* loading = screens ? screens->LoadingUI() : nullptr;
    if (!loading || !loading->download_slider) return -1;
    return loading->download_slider->value();
}
}  // namespace

ConsoleView::ConsoleView(bool terminal, bool quiet) : terminal_(terminal), quiet_(quiet) {
    Engine::Debug::EnableConsole(false);
    sink_ = Engine::Debug::AddSink(
        [this](Engine::LogLevel level, const std::string& text) { Write(level, text); });
}

ConsoleView::~ConsoleView() {
    Finish();
    Engine::Debug::RemoveSink(sink_);
    for (const char* name : {CommonGameModule::Patch::PathEvent::PatchEvent_SendDownSumCount,
                             CommonGameModule::Patch::PathEvent::PatchEvent_DownOverUpdate})
        GameFramework::MsgDispatcher::RemoveEventListener(name, {this, "progress", nullptr});
}

void ConsoleView::Listen() {
    for (const char* name : {CommonGameModule::Patch::PathEvent::PatchEvent_SendDownSumCount,
                             CommonGameModule::Patch::PathEvent::PatchEvent_DownOverUpdate}) {
        GameFramework::MsgDispatcher::EventHandler handler{
            this, "progress", [this](const GameFramework::MsgArgs& args) { OnProgress(args); }};
        GameFramework::MsgDispatcher::RemoveEventListener(name, handler);
        GameFramework::MsgDispatcher::AddEventListener(name, handler);
    }
}

void ConsoleView::OnProgress(const GameFramework::MsgArgs& args) {
    using CommonGameModule::Patch::DownPatchInfo;
    const DownPatchInfo* info = DownPatchInfo::From(args);
    if (!info) return;
    if (totalCount_ == 0) start_ = std::chrono::steady_clock::now();
    downCount_ = info->DownCount;
    totalCount_ = info->TotalCount;
    downBytes_ = static_cast<double>(info->DownSize) * 1048576.0;
    totalBytes_ = static_cast<double>(info->TotalSize) * 1048576.0;
    if (!terminal_)
        std::cout << "progress: " << downCount_ << "/" << totalCount_ << " packages, "
                  << Megabytes(downBytes_) << " of " << Megabytes(totalBytes_) << std::endl;
}

void ConsoleView::Write(Engine::LogLevel level, const std::string& text) {
    if (quiet_ && level == Engine::LogLevel::Info) return;
    ClearBar();
    const std::string plain = StripMarkup(text);
    auto& out = level == Engine::LogLevel::Info ? std::cout : std::cerr;
    if (terminal_) {
        const char* colour = level == Engine::LogLevel::Error     ? "\033[31m"
                             : level == Engine::LogLevel::Warning ? "\033[33m"
                                                                  : "\033[0m";
        out << colour << plain << "\033[0m\n";
    } else {
        out << plain << "\n";
    }
    out.flush();
    if (terminal_ && shownProgress_ >= 0) DrawBar();
}

void ConsoleView::Say(const std::string& text, bool error) {
    ClearBar();
    auto& out = error ? std::cerr : std::cout;
    if (terminal_)
        out << (error ? "\033[1;31m" : "\033[1;32m") << text << "\033[0m" << std::endl;
    else
        out << text << std::endl;
}

void ConsoleView::Frame() {
    if (!terminal_) return;
    const float progress = LoadingProgress();
    const auto now = std::chrono::steady_clock::now();
    if (progress < 0) {
        ClearBar();
        shownProgress_ = -1;
        return;
    }
    if (std::fabs(progress - shownProgress_) < 0.001f && now - lastDraw_ < std::chrono::milliseconds(250))
        return;
    shownProgress_ = progress;
    lastDraw_ = now;
    DrawBar();
}

void ConsoleView::DrawBar() {
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(std::lround(shownProgress_ * kWidth));
    std::string bar(static_cast<std::size_t>(std::max(0, std::min(kWidth, filled))), '#');
    bar.resize(kWidth, '-');
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double speed = seconds > 0 ? downBytes_ / seconds : 0;
    std::string eta = "--";
    if (speed > 0 && totalBytes_ > downBytes_)
        eta = std::to_string(static_cast<long>((totalBytes_ - downBytes_) / speed)) + " s";
    else if (totalBytes_ > 0 && downBytes_ >= totalBytes_)
        eta = "0 s";
    std::cout << "\r\033[2K[" << bar << "] " << static_cast<int>(shownProgress_ * 100) << "%  "
              << Megabytes(downBytes_) << " / " << Megabytes(totalBytes_) << "  " << Megabytes(speed)
              << "/s  left " << eta << std::flush;
    barShown_ = true;
}

void ConsoleView::ClearBar() {
    if (!barShown_) return;
    std::cout << "\r\033[2K" << std::flush;
    barShown_ = false;
}

void ConsoleView::Finish() {
    ClearBar();
    shownProgress_ = -1;
}

}  // namespace HGameApp
