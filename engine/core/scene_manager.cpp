// Scene registration and deferred loading.
#include "engine/core/scene_manager.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"

namespace Engine {
namespace {
// Queues scene loads by name and applies them later in one pass. RegisterScene fills the builder
// table, LoadScene only checks the name and queues a request, and ApplyPendingLoad runs the
// builder, then the listeners, then completes the operation. All of them share one SceneState,
// which a Statics reset replaces with a fresh one.
struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<SceneLoadOperation> operation;
};
struct Registration {
    int token;
    SceneManager::Builder builder;
};
struct SceneState {
    // Oldest first; the last registration of a name is the live one.
    std::map<std::string, std::vector<Registration>> builders;
    // Leads from a token back to its name, so it must gain and lose entries together with
    // builders.
    std::map<int, std::string> namesByToken;
    int nextRegistration = 1;
    std::vector<PendingLoad> pending;
    std::string active;
    std::map<int, std::function<void(const std::string&)>> loaded;
    int nextToken = 1;
};
SceneState& S() {
    static SceneState s;
    return s;
}
const bool kReset = Statics::OnReset([] { S() = SceneState{}; }, Statics::Layer::Engine);
}  // namespace

int SceneManager::RegisterScene(const std::string& name, Builder builder) {
    // Registering one name twice on a fresh state gives tokens 1 and 2; 2 is loaded, and removing
    // it brings 1 back.
    const int token = S().nextRegistration++;
    S().builders[name].push_back({token, std::move(builder)});
    S().namesByToken.emplace(token, name);
    return token;
}

bool SceneManager::HasScene(const std::string& name) { return S().builders.count(name) > 0; }

void SceneManager::RemoveRegistration(int token) {
    auto named = S().namesByToken.find(token);
    if (named == S().namesByToken.end()) return;
    auto it = S().builders.find(named->second);
    // Erased only after the lookup above has read the name, since erasing invalidates the
    // iterator.
    S().namesByToken.erase(named);
    if (it == S().builders.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [token](auto& r) { return r.token == token; }),
               list.end());
    // An empty list must not stay: HasScene tests only for the key, and ApplyPendingLoad calls
    // back() on the list.
    if (list.empty()) S().builders.erase(it);
}

void SceneManager::UnregisterScene(const std::string& name) {
    auto it = S().builders.find(name);
    if (it == S().builders.end()) return;
    for (auto& r : it->second) S().namesByToken.erase(r.token);
    S().builders.erase(it);
}

const std::string& SceneManager::ActiveSceneName() { return S().active; }

std::shared_ptr<SceneLoadOperation> SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (!HasScene(name)) {
        Debug::LogError("Scene '" + name +
                        "' couldn't be loaded because it has not been added to the build settings or the "
                        "AssetBundle has not been loaded.");
        return nullptr;
    }
    auto op = std::make_shared<SceneLoadOperation>();
    S().pending.push_back(PendingLoad{name, mode, op});
    return op;
}

int SceneManager::AddSceneLoaded(std::function<void(const std::string&)> listener) {
    const int token = S().nextToken++;
    S().loaded.emplace(token, std::move(listener));
    return token;
}
void SceneManager::RemoveSceneLoaded(int token) { S().loaded.erase(token); }

void SceneManager::ApplyPendingLoad() {
    // Loads asked for by builders and listeners below wait for the next frame.
    auto loads = std::move(S().pending);
    S().pending.clear();
    for (auto& load : loads) {
        auto it = S().builders.find(load.name);
        if (it == S().builders.end()) {
            // Its package went between the request and the frame: the waiter still hears the end.
            Debug::LogError("Scene '" + load.name + "' was unregistered before its load could be applied.");
            World::Guard(nullptr, "scene load", [&] { load.operation->Complete(); });
            continue;
        }
        // A copy, so a builder that registers or unregisters this name cannot destroy the function
        // while it runs.
        auto builder = it->second.back().builder;
        if (load.mode == LoadSceneMode::Single) {
            World::Current().DestroySceneObjects();
            // Set before the builder runs, so the builder already reads the new name; an additive
            // load leaves the active name alone.
            S().active = load.name;
        }
        // Set before Complete, so whoever reacts to the completion already reads true.
        load.operation->applied_ = true;
        World::Guard(nullptr, ("scene builder " + load.name).c_str(), builder);
        // A copy, so listeners may add or remove others during the walk; one removed meanwhile is
        // still called for this load.
        auto listeners = S().loaded;
        for (auto& listener : listeners)
            World::Guard(nullptr, "sceneLoaded", [&] { listener.second(load.name); });
        World::Guard(nullptr, "scene load", [&] { load.operation->Complete(); });
    }
}

}  // namespace Engine
