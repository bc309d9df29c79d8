// The lookup behind a service's Instance: its component on the scene object of its name, kept across loads.
#pragma once
#include "engine/core/game_object.h"

namespace GameFramework {

// Finds the object (or creates it), adds the component when the object lacks it, keeps the object.
template <class T>
T* FindOrCreatePersistentComponent(const char* objectName) {
    auto* object = Engine::GameObject::Find(objectName);
    if (!object) object = Engine::GameObject::Create(objectName);
    auto* component = object->GetComponent<T>();
    if (!component) component = object->AddComponent<T>();
    Engine::DontDestroyOnLoad(object);
    return component;
}

}  // namespace GameFramework
