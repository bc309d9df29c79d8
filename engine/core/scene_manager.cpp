// Scene registration and deferred loading.
#include "engine/core/scene_manager.h"

#include <map>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"

namespace Engine {
namespace {
struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> operation;
};
struct SceneState {
    std::map<std::string, SceneManager::Builder> builders;
    std::optional<PendingLoad> pending;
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

void SceneManager::RegisterScene(const std::string& name, Builder builder) {
    S().builders[name] = std::move(builder);
}
bool SceneManager::HasScene(const std::string& name) { return S().builders.count(name) > 0; }
void SceneManager::UnregisterScene(const std::string& name) { S().builders.erase(name); }
const std::string& SceneManager::ActiveSceneName() { return S().active; }

std::shared_ptr<AsyncOperation> SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    if (!HasScene(name)) {
        Debug::LogError("Scene '" + name +
                        "' couldn't be loaded because it has not been added to the build settings or the "
                        "AssetBundle has not been loaded.");
        return nullptr;
    }
    // A later request replaces an earlier one of the same frame.
    S().pending = PendingLoad{name, mode, op};
    return op;
}

int SceneManager::AddSceneLoaded(std::function<void(const std::string&)> listener) {
    const int token = S().nextToken++;
    S().loaded.emplace(token, std::move(listener));
    return token;
}
void SceneManager::RemoveSceneLoaded(int token) { S().loaded.erase(token); }

void SceneManager::ApplyPendingLoad() {
    if (!S().pending) return;
    PendingLoad load = std::move(*S().pending);
    S().pending.reset();
    auto it = S().builders.find(load.name);
    if (it == S().builders.end()) return;
    auto builder = it->second;
    if (load.mode == LoadSceneMode::Single) {
        World::Current().DestroySceneObjects();
        S().active = load.name;
    }
    World::Guard(nullptr, ("scene builder " + load.name).c_str(), builder);
    auto listeners = S().loaded;
    for (auto& listener : listeners)
        World::Guard(nullptr, "sceneLoaded", [&] { listener.second(load.name); });
    load.operation->Complete();
}

}  // namespace Engine
