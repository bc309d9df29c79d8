// A named node of the world: a transform, components, an active flag; found by name or child path.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Engine {

class GameObject : public Object {
public:
    // Creates an active object in the world, under parent when given; TTransform may be a rect transform.
    template <class TTransform = Transform>
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    // The first active object of that name, or the object at "Root/Child/..." (the root must be active).
    static GameObject* Find(std::string_view nameOrPath);

    Transform* transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    int layer = 0;
    std::string tag = "Untagged";

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    // Adds a component made elsewhere (a registry of type names); returns it.
    Component* AddComponent(std::shared_ptr<Component> component) {
        Component* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        return out;
    }
    // Depth first, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (int i = 0; i < transform_->childCount(); ++i)
            if (auto* t = transform_->GetChild(i)->gameObject()->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object first, then each parent up to the root.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (auto* found = t->gameObject()->GetComponent<T>()) return found;
        return nullptr;
    }

    // This object first, then each parent up to the root; objects inactive in the hierarchy count only with
    // includeInactive.
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const Transform* t = transform_; t; t = t->parent()) {
            const GameObject* go = t->gameObject();
            if (!includeInactive && !go->activeInHierarchy()) continue;
            for (auto* found : go->GetComponents<T>()) out.push_back(found);
        }
        return out;
    }

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Calls the named one-string method on every component that registered it; false when none did.
    bool SendMessage(const std::string& method, const std::string& argument);

    // Objects kept across single-mode scene loads.
    bool keptAcrossLoads() const { return keepAcrossLoads_; }

    GameObject() = default;

private:
    friend class World;
    friend class Transform;
    friend void DontDestroyOnLoad(Object*);
    void Attach(std::shared_ptr<Component> component, int requirementDepth = 0);
    void Initialise(std::shared_ptr<Transform> transform, std::string name, Transform* parent);
    void PropagateActive(bool wasActive);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (int i = 0; i < transform_->childCount(); ++i)
            transform_->GetChild(i)->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    Transform* transform_ = nullptr;
    bool activeSelf_ = true;
    bool keepAcrossLoads_ = false;
    std::vector<std::shared_ptr<Component>> components_;
};

// Keeps the object's root across single-mode scene loads.
void DontDestroyOnLoad(Object* object);

// Hands a new object to the current world, which owns it from then on.
void RegisterGameObject(std::shared_ptr<GameObject> object);

template <class TTransform>
GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto go = std::make_shared<GameObject>();
    GameObject* raw = go.get();
    RegisterGameObject(std::move(go));
    raw->Initialise(std::make_shared<TTransform>(), std::move(name), parent);
    return raw;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_ ? gameObject_->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInParent(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentsInParent<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
Component::RequiredComponent Component::Require() {
    static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
    return {[](const GameObject& go) { return go.GetComponent<T>() != nullptr; },
            [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); }};
}

}  // namespace Engine
