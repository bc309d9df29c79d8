// Registration of the scenes the built-in resources package carries.
#include "launcher/built_in_scenes.h"

#include <nlohmann/json.hpp>

#include "engine/assets/asset_package.h"
#include "engine/assets/asset_package_format.h"
#include "engine/assets/object_tree.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"

namespace HotGameStart {
namespace {

std::string ShortName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// Finds the entry again at each load: the package may have been opened anew since (another data path).
void BuildScene(const std::string& entryName, const std::string& sceneName) {
    const auto package = Engine::Resources::Package();
    if (!package) {
        Engine::Debug::LogError("BuiltInScenes: the scene '" + sceneName +
                                "' has no built-in resources to come from");
        return;
    }
    const auto& entries = package->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name != entryName || entries[i].type != Engine::AssetPackageFormat::kTypeScene)
            continue;
        std::string bytes;
        if (!package->ReadEntry(i, bytes)) return;
        auto tree = nlohmann::json::parse(bytes, nullptr, false);
        if (tree.is_discarded() || !tree.is_object()) {
            Engine::Debug::LogError("BuiltInScenes: the scene '" + sceneName + "' in " + package->path() +
                                    " is not a JSON object");
            return;
        }
        Engine::ObjectTree::BuildScene(tree, package->Resolver(), sceneName);
        return;
    }
    Engine::Debug::LogError("BuiltInScenes: the built-in resources no longer hold the scene '" + sceneName +
                            "'");
}

}  // namespace

std::vector<std::string> RegisterBuiltInScenes() {
    std::vector<std::string> names;
    const auto package = Engine::Resources::Package();
    if (!package) return names;
    for (const auto& entry : package->entries()) {
        if (entry.type != Engine::AssetPackageFormat::kTypeScene) continue;
        const std::string name = ShortName(entry.name);
        if (name.empty()) continue;
        Engine::SceneManager::RegisterScene(name,
                                            [entryName = entry.name, name] { BuildScene(entryName, name); });
        names.push_back(name);
    }
    return names;
}

}  // namespace HotGameStart
