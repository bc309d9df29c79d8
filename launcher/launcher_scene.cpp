// Registration of the launcher scene.
#include "launcher/launcher_scene.h"

#include <utility>

#include "engine/assets/object_tree.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "launcher/game_start.h"
#include "launcher/launcher_component_types.h"

namespace HotGameStart {

// Registers the launcher scene with a builder that makes the screens from data and then ensures a
// GameStart carries the app's name. Component types are registered first because the builder
// creates components by type name. The builder owns screens and appName, since it runs after this
// call has returned.
void RegisterLauncherScene(nlohmann::json screens, std::string appName) {
    RegisterLauncherComponentTypes();
    Engine::SceneManager::RegisterScene(
        GameStart::kSceneName, [screens = std::move(screens), appName = std::move(appName)] {
            const auto package = Engine::Resources::Package();
            Engine::ObjectTree::BuildScene(
                screens, package ? package->Resolver() : Engine::ObjectTree::AssetResolver{},
                GameStart::kSceneName);
            // The scene may describe its GameStart (its languages, say); the app names the game either way.
            GameStart* start = nullptr;
            // Takes the first live GameStart found; a new object is created only if there is none.
            for (auto* go : Engine::World::Current().AllObjects())
                if (!start && !go->IsDestroyed()) start = go->GetComponent<GameStart>();
            if (!start) start = Engine::GameObject::Create("GameStart")->AddComponent<GameStart>();
            start->appName = appName;
        });
}

}  // namespace HotGameStart
