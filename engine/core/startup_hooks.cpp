// The start-up hook lists and their runs.
#include "engine/core/startup_hooks.h"

#include <exception>
#include <optional>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace Engine {
namespace {

struct Entry {
    StartupHookTime when;
    StartupHooks::Hook hook;
    std::string name;
};

std::vector<Entry>& Hooks() {
    static std::vector<Entry> hooks;
    return hooks;
}

// What was registered before the first reset (static initialisation) is what every reset restores.
std::optional<std::vector<Entry>>& Baseline() {
    static std::optional<std::vector<Entry>> baseline;
    return baseline;
}

const bool kReset = Statics::OnReset(
    [] {
        if (!Baseline()) Baseline() = Hooks();
        Hooks() = *Baseline();
    },
    Statics::Layer::Engine);

}  // namespace

const char* StartupHookTimeName(StartupHookTime when) {
    return when == StartupHookTime::BeforeSceneLoad ? "BeforeSceneLoad" : "AfterSceneLoad";
}

bool StartupHooks::Register(StartupHookTime when, Hook hook, std::string name) {
    if (!hook) return true;
    for (const auto& entry : Hooks())
        if (entry.when == when && entry.hook == hook) return true;
    Hooks().push_back({when, hook, std::move(name)});
    return true;
}

void StartupHooks::Run(StartupHookTime when) {
    // A copy: a hook that registers another must not move the list under this walk; the new one waits for
    // the next player.
    const std::vector<Entry> hooks = Hooks();
    for (const auto& entry : hooks) {
        if (entry.when != when) continue;
        try {
            entry.hook();
        } catch (const std::exception& e) {
            Debug::LogError("Start-up hook " + entry.name + " (" + StartupHookTimeName(when) +
                            ") threw: " + e.what());
        } catch (...) {
            Debug::LogError("Start-up hook " + entry.name + " (" + StartupHookTimeName(when) + ") threw");
        }
    }
}

std::vector<std::string> StartupHooks::Names(StartupHookTime when) {
    std::vector<std::string> names;
    for (const auto& entry : Hooks())
        if (entry.when == when) names.push_back(entry.name);
    return names;
}

}  // namespace Engine
