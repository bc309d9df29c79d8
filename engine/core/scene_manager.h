// Scenes by name: a builder makes a scene's objects; a load takes effect at the start of the next frame.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/async_operation.h"

namespace Engine {

enum class LoadSceneMode { Single, Additive };

// A queued scene load; applied() tells, once it is done, whether the scene was built (false when its
// registration went before the frame that would have applied it).
class SceneLoadOperation : public AsyncOperation {
public:
    bool applied() const { return applied_; }

private:
    friend class SceneManager;
    bool applied_ = false;
};

class SceneManager {
public:
    using Builder = std::function<void()>;

    // Registers a builder under name and returns the registration's token. The newest registration of a
    // name is the one loaded; removing it by its token brings back the one it shadowed.
    static int RegisterScene(const std::string& name, Builder builder);
    static bool HasScene(const std::string& name);
    // Removes that one registration (an unknown or removed token changes nothing).
    static void RemoveRegistration(int token);
    // Removes every registration of the name.
    static void UnregisterScene(const std::string& name);

    // Queues the load; the player applies it at the start of the next frame. An unknown name logs an error
    // and returns null. Every queued load's operation completes, in the order they were asked for.
    static std::shared_ptr<SceneLoadOperation> LoadScene(const std::string& name,
                                                         LoadSceneMode mode = LoadSceneMode::Single);
    static const std::string& ActiveSceneName();

    // Called after each load with the scene's name.
    static int AddSceneLoaded(std::function<void(const std::string&)> listener);
    static void RemoveSceneLoaded(int token);

    // Frame step: applies the loads queued before it, in order (single mode destroys every object not kept
    // across loads, so of several single loads in one frame the last one's scene is what stays).
    static void ApplyPendingLoad();
};

}  // namespace Engine
