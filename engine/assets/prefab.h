// A prefab: an object tree stored as JSON, made into live objects by Instantiate.
#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/assets/object_tree.h"
#include "engine/core/asset.h"

namespace Engine {

class GameObject;
class Transform;

class Prefab : public Asset {
public:
    // assets resolves the asset references of field values (normally the package the prefab came from).
    Prefab(nlohmann::json tree, ObjectTree::AssetResolver assets);
    ~Prefab() override;
    const nlohmann::json& tree() const { return *tree_; }
    const ObjectTree::AssetResolver& assets() const { return assets_; }

protected:
    void OnUnload() override;

private:
    // Held through a pointer so that the header needs no more than the JSON library's declarations; never
    // null (an unloaded prefab's tree is JSON null).
    std::unique_ptr<nlohmann::json> tree_;
    ObjectTree::AssetResolver assets_;
};

// A copy of the prefab's tree under parent (null: a scene root), its root named "<name>(Clone)". Every field
// is set before the first Awake. Null, with an error line, for a null or unloaded prefab.
GameObject* Instantiate(const std::shared_ptr<Prefab>& prefab, Transform* parent = nullptr);

}  // namespace Engine
