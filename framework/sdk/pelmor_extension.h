// Object helpers for game code: a component fetched or added in one call.
#pragma once
#include "engine/core/game_object.h"

namespace GameFramework {

class PelmorExtension {
public:
    // The object's component of type T, else a newly added one; null without an object.
    template <class T>
    static T* GetOrAddComponent(Engine::GameObject* object) {
        if (!object) return nullptr;
        if (auto* existing = object->GetComponent<T>()) return existing;
        return object->AddComponent<T>();
    }
};

}  // namespace GameFramework
