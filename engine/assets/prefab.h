// A prefab: an object tree stored as JSON, made into live objects by Instantiate.
#pragma once
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/assets/object_tree.h"
#include "engine/core/asset.h"

namespace Engine {

class GameObject;
class Transform;

class Prefab : public Asset {
public:
    // assets resolves the asset references of field values (normally the package the prefab came from).
    Prefab(nlohmann::json tree, ObjectTree::AssetResolver assets)
        : tree_(std::move(tree)), assets_(std::move(assets)) {}
    const nlohmann::json& tree() const { return tree_; }
    const ObjectTree::AssetResolver& assets() const { return assets_; }

protected:
    void OnUnload() override {
        tree_ = nullptr;
        assets_ = nullptr;
    }

private:
    nlohmann::json tree_;
    ObjectTree::AssetResolver assets_;
};

// A copy of the prefab's tree under parent (null: a scene root), its root named "<name>(Clone)". Every field
// is set before the first Awake. Null, with an error line, for a null or unloaded prefab.
GameObject* Instantiate(const std::shared_ptr<Prefab>& prefab, Transform* parent = nullptr);

}  // namespace Engine
