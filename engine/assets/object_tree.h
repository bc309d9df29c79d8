// Builds game objects from an object tree in JSON, the form prefabs and scenes are stored in.
//
// An object: {"name": "Panel", "active": true, "layer": 5, "tag": "Untagged",
//             "transform": {"type": "RectTransform", "fields": {...}},
//             "components": [{"type": "TypeName", "enabled": true, "fields": {...}}],
//             "children": [ objects ]}
// A scene: {"roots": [ objects ]}. Every member is optional. References between objects are paths from the
// top of the tree: in a prefab "" is its root and "A/B" the root's child A's child B; in a scene the first
// part names a root ("UICanvas/UIRoot").
#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"

namespace Engine {

class GameObject;
class Transform;

namespace ObjectTree {

// Finds the assets that field values name (null when none).
using AssetResolver = std::function<std::shared_ptr<Asset>(std::string_view name, std::string_view subName)>;

// Objects nest at most this deep; deeper parts of a tree are left out with an error line.
inline constexpr int kMaxDepth = 128;

// Builds the whole tree inactive, sets every field, then places the root under parent (null: a scene root),
// so Awake and OnEnable run once, after all fields are set. Returns the root, or null when the tree is not
// an object. origin names the prefab or scene in log lines; rootSuffix is appended to the root's name.
GameObject* BuildPrefab(const nlohmann::json& root, Transform* parent, const AssetResolver& assets,
                        std::string_view origin, std::string_view rootSuffix = {});

// Builds the roots of a scene the same way; returns them in order.
std::vector<GameObject*> BuildScene(const nlohmann::json& scene, const AssetResolver& assets,
                                    std::string_view origin);

}  // namespace ObjectTree
}  // namespace Engine
