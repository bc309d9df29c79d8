// Registration of the hub scene's component type and of the hub scene built in code.
#include "launcher/hub_scene.h"

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "launcher/game_framework_load.h"

namespace HotGameStart {
namespace {
void RegisterTypes() { Engine::ComponentRegistry::Register<GameFrameworkLoad>("GameFrameworkLoad"); }
}  // namespace

void RegisterHubComponentTypes() { Engine::ComponentRegistry::AddBuiltins(&RegisterTypes); }

void RegisterHubScene() {
    Engine::SceneManager::RegisterScene(GameFrameworkLoad::kSceneName, [] {
        Engine::GameObject::Create(GameFrameworkLoad::kSceneName)->AddComponent<GameFrameworkLoad>();
    });
}

}  // namespace HotGameStart
