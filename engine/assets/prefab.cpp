// Instantiating prefabs.
#include "engine/assets/prefab.h"

#include "engine/core/log.h"

namespace Engine {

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
