// Scenes by name: a builder makes a scene's objects; a load takes effect at the start of the next frame.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/async_operation.h"

namespace Engine {

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    using Builder = std::function<void()>;

    static void RegisterScene(const std::string& name, Builder builder);
    static bool HasScene(const std::string& name);
    static void UnregisterScene(const std::string& name);

    // Queues the load; the player applies it at the start of the next frame. An unknown name logs an error.
    static std::shared_ptr<AsyncOperation> LoadScene(const std::string& name,
                                                     LoadSceneMode mode = LoadSceneMode::Single);
    static const std::string& ActiveSceneName();

    // Called after each load with the scene's name.
    static int AddSceneLoaded(std::function<void(const std::string&)> listener);
    static void RemoveSceneLoaded(int token);

    // Frame step: applies a queued load (single mode destroys every object not kept across loads).
    static void ApplyPendingLoad();
};

}  // namespace Engine
