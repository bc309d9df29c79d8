// A behaviour on a game object: the hooks the frame loop calls, routines, and lookups of its siblings.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace Engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const override;
    void SetName(std::string name) override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // The component's type name as logs show it ("HotGameStart::GameStart" style, namespaces kept).
    std::string TypeName() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    // Runs the routine's first segment now; it ends with this component or when its object deactivates.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& routine);
    void StopAllCoroutines();

    // Named one-string methods that the device host's callbacks reach (GameObject::SendMessage).
    void RegisterMessage(std::string method, std::function<void(const std::string&)> handler);
    bool ReceiveMessage(const std::string& method, const std::string& argument);

    // Hooks, called by the frame loop.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnRectTransformDimensionsChange() {}

    // A component type that this one needs on its object (see RequiredComponents).
    struct RequiredComponent {
        bool (*present)(const GameObject&);
        std::shared_ptr<Component> (*make)();
    };
    template <class T>
    static RequiredComponent Require();
    // The component types this one needs beside it: adding it to an object first adds each missing one.
    // Derived types append theirs to their base's.
    virtual void RequiredComponents(std::vector<RequiredComponent>& /*out*/) const {}

    // Activation bookkeeping for the game object's activation walk.
    struct ActivationAccess {
        static void Activate(Component& component);
        static void Deactivate(Component& component);
    };

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool onEnableCalled_ = false;
    bool started_ = false;
    std::map<std::string, std::function<void(const std::string&)>> messages_;
};

}  // namespace Engine
