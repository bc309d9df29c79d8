// Instantiating prefabs.
#include "engine/assets/prefab.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace Engine {

Prefab::Prefab(nlohmann::json tree, ObjectTree::AssetResolver assets)
    : tree_(std::make_unique<nlohmann::json>(std::move(tree))), assets_(std::move(assets)) {}

Prefab::~Prefab() = default;

void Prefab::OnUnload() {
    *tree_ = nullptr;
    assets_ = nullptr;
}

GameObject* Instantiate(const std::shared_ptr<Prefab>& prefab, Transform* parent) {
    if (!prefab) {
        Debug::LogError("Instantiate: the prefab is null");
        return nullptr;
    }
    if (prefab->isUnloaded()) {
        Debug::LogError("Instantiate: the prefab '" + prefab->name() + "' has been unloaded");
        return nullptr;
    }
    return ObjectTree::BuildPrefab(prefab->tree(), parent, prefab->assets(), prefab->name(), "(Clone)");
}

}  // namespace Engine
