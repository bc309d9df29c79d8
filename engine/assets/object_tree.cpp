// Building object trees from JSON: objects and components first, then fields, then activation.
#include "engine/assets/object_tree.h"

#include <map>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_component_types.h"
#include "engine/ui/ui_component_types.h"

namespace Engine::ObjectTree {
namespace {
// Turns JSON prefabs and scenes into live game objects in three passes. Builder::Node creates
// objects and components below an inactive staging object, records their paths and queues their
// field data. ApplyFields then works through that queue, when the paths that fields may refer to
// are known. Finally BuildPrefab or BuildScene moves the roots out of staging, which activates
// them. A malformed child or component is logged and skipped while the rest is still built.
class TreeContext : public FieldContext {
public:
    explicit TreeContext(const AssetResolver& assets) : assets_(assets) {}
    // Takes the full path as Node recorded it, with "" for a prefab's root. Null when the path is
    // unknown or the object no longer exists.
    GameObject* FindObject(std::string_view path) const override {
        auto it = objects.find(path);
        return it != objects.end() ? it->second.Get() : nullptr;
    }
    std::shared_ptr<Asset> FindAsset(std::string_view name, std::string_view subName) const override {
        return assets_ ? assets_(name, subName) : nullptr;
    }
    // The transparent comparator lets FindObject search by string_view without building a string.
    std::map<std::string, Ref<GameObject>, std::less<>> objects;

private:
    // Held by reference, so the resolver must outlive the builder.
    const AssetResolver& assets_;
};

// Field data waiting for ApplyFields. The pointer leads into the caller's JSON, which must stay
// alive and unmodified until then.
struct PendingFields {
    Ref<Component> component;
    const nlohmann::json* fields;
    std::string where;
};

// Owns the staging object for one build. Roots have to be moved out before the builder goes out of
// scope, because its destructor destroys their staging parent.
class Builder {
public:
    Builder(const AssetResolver& assets, std::string_view origin) : context_(assets), origin_(origin) {
        GameObject* staging = GameObject::Create("ObjectTree staging");
        // Keeps whatever is created below it inactive until its fields are set.
        staging->SetActive(false);
        staging_ = staging;
    }
    ~Builder() { DestroyImmediate(staging_.Get()); }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // parent null: the staging object. isPrefabRoot: the object whose path is "".
    GameObject* Node(const nlohmann::json& node, Transform* parent, const std::string& parentPath,
                     bool isPrefabRoot, int depth) {
        if (!node.is_object()) {
            Error("an object below '" + parentPath + "' is not a JSON object; skipped");
            return nullptr;
        }
        std::string name = "GameObject";
        Read(node, "name", name, parentPath);
        // Below a prefab root, "Panel" gets the path "Panel" and its child "Ok" gets "Panel/Ok". A
        // scene root contributes its own name, so the same child there is "Canvas/Panel/Ok".
        const std::string path = isPrefabRoot ? "" : parentPath.empty() ? name : parentPath + "/" + name;
        const std::string where = std::string(origin_) + (path.empty() ? "" : "/" + path);
        if (!parent) parent = staging_->transform();

        std::string transformType;
        const nlohmann::json* transformFields = nullptr;
        if (auto it = node.find("transform"); it != node.end()) {
            if (it->is_object()) {
                Read(*it, "type", transformType, where);
                if (auto f = it->find("fields"); f != it->end()) transformFields = &*f;
            } else {
                Error("the transform of '" + where + "' is not an object; a plain transform is used");
            }
        }
        GameObject* go = ComponentRegistry::CreateObject(transformType, name, parent);
        if (!go) {
            Error("unknown transform type '" + transformType + "' on '" + where +
                  "'; a plain transform is used");
            go = GameObject::Create(name, parent);
        }
        // emplace keeps the first entry, so when siblings share a name, lookups find the earlier
        // one; the later one is still built.
        context_.objects.emplace(path, go);
        Read(node, "layer", go->layer, where);
        Read(node, "tag", go->tag, where);
        bool active = true;
        Read(node, "active", active, where);
        // Set while still in staging, so the object does not become active when its root is moved
        // out.
        if (!active) go->SetActive(false);
        // Queued ahead of the object's components and children, so its transform fields are
        // applied before theirs.
        if (transformFields) pending_.push_back({go->transform(), transformFields, where});

        if (auto it = node.find("components"); it != node.end()) {
            if (!it->is_array())
                Error("the components of '" + where + "' are not an array; none added");
            else
                for (auto& c : *it) AddComponent(go, c, where);
        }
        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array()) {
                // The root has depth 0, so with a limit of 3 the depths 0, 1 and 2 are built. The
                // object at the limit stays and loses its children, which bounds the recursion.
                Error("the children of '" + where + "' are not an array; none added");
            } else if (depth + 1 >= kMaxDepth) {
                Error("the tree below '" + where + "' nests deeper than " + std::to_string(kMaxDepth) +
                      " objects; its children are left out");
            } else {
                for (auto& child : *it) Node(child, go->transform(), path, false, depth + 1);
            }
        }
        return go;
    }

    // Call once, after the last Node call, so that a field can refer to an object that comes later
    // in the JSON. Components that have since been destroyed are passed over.
    void ApplyFields() {
        for (auto& p : pending_)
            if (auto* c = p.component.Get()) ComponentRegistry::ApplyFields(*c, *p.fields, context_, p.where);
    }

private:
    void AddComponent(GameObject* go, const nlohmann::json& data, const std::string& where) {
        if (!data.is_object() || !data.contains("type") || !data["type"].is_string()) {
            Error("a component of '" + where + "' has no type name; skipped");
            return;
        }
        const auto type = data["type"].get<std::string>();
        std::shared_ptr<Component> component;
        // An exception from a component's construction costs that component, not the whole tree.
        try {
            component = ComponentRegistry::Create(type);
        } catch (const std::exception& e) {
            Error("creating component '" + type + "' on '" + where + "' failed: " + e.what() + "; skipped");
            return;
        }
        if (!component) {
            Error("unknown component type '" + type + "' on '" + where + "'; skipped");
            return;
        }
        bool enabled = true;
        Read(data, "enabled", enabled, where);
        Component* c = go->AddComponent(std::move(component));
        // Done before activation, so a disabled component is already disabled when its object
        // becomes active.
        c->SetEnabled(enabled);
        if (auto f = data.find("fields"); f != data.end()) pending_.push_back({c, &*f, where});
    }

    // A missing key silently leaves out as the caller set it; a value of the wrong kind does too,
    // but is logged.
    template <class V>
    void Read(const nlohmann::json& node, const char* key, V& out, const std::string& where) {
        auto it = node.find(key);
        if (it == node.end()) return;
        // These keys are read while the tree is still incomplete, so object and asset lookups
        // answer null here.
        static const struct : FieldContext {
            GameObject* FindObject(std::string_view) const override { return nullptr; }
            std::shared_ptr<Asset> FindAsset(std::string_view, std::string_view) const override {
                return nullptr;
            }
        } none;
        std::string error;
        // Parsed into a temporary, so a parse that fails halfway cannot alter out.
        V value{};
        if (FieldParser<V>::Parse(*it, value, none, error))
            out = std::move(value);
        else
            Error(std::string("\"") + key + "\" of '" + where + "': " + error + "; default kept");
    }

    void Error(const std::string& text) {
        Debug::LogError("ObjectTree: " + std::string(origin_) + ": " + text);
    }

    TreeContext context_;
    std::string_view origin_;
    Ref<GameObject> staging_;
    std::vector<PendingFields> pending_;
};
}  // namespace

GameObject* BuildPrefab(const nlohmann::json& root, Transform* parent, const AssetResolver& assets,
                        std::string_view origin, std::string_view rootSuffix) {
    if (!root.is_object()) {
        Debug::LogError("ObjectTree: " + std::string(origin) + ": the prefab is not a JSON object");
        return nullptr;
    }
    // Has to come before Node, which looks component and transform types up in the registry.
    RegisterUiComponentTypes();
    RegisterPhysicsComponentTypes();
    Builder builder(assets, origin);
    GameObject* go = builder.Node(root, nullptr, "", true, 0);
    if (!go) return nullptr;
    if (!rootSuffix.empty()) go->SetName(go->name() + std::string(rootSuffix));
    builder.ApplyFields();
    // Activation runs component code that may destroy the new object; the handle then yields null
    // instead of a dangling pointer.
    Ref<GameObject> handle = go;
    go->transform()->SetParent(parent, false);  // activation: Awake and OnEnable of the whole tree
    return handle.Get();
}

std::vector<GameObject*> BuildScene(const nlohmann::json& scene, const AssetResolver& assets,
                                    std::string_view origin) {
    std::vector<GameObject*> out;
    // Failure returns an empty list, as an empty "roots" array does; the error line tells them
    // apart.
    if (!scene.is_object() || !scene.contains("roots") || !scene["roots"].is_array()) {
        Debug::LogError("ObjectTree: " + std::string(origin) + ": the scene has no \"roots\" array");
        return out;
    }
    RegisterUiComponentTypes();
    RegisterPhysicsComponentTypes();
    Builder builder(assets, origin);
    std::vector<Ref<GameObject>> roots;
    for (auto& node : scene["roots"])
        if (auto* go = builder.Node(node, nullptr, "", false, 0)) roots.emplace_back(go);
    // Runs after all roots are built, so a field under one root can refer to an object under
    // another.
    builder.ApplyFields();
    for (auto& r : roots)
        if (auto* go = r.Get()) go->transform()->SetParent(nullptr, false);
    // A separate pass, because activating a later root may destroy an earlier one. Pointers
    // collected in the loop above could already be dangling on return.
    for (auto& r : roots)
        if (auto* go = r.Get()) out.push_back(go);
    return out;
}

}  // namespace Engine::ObjectTree
