// Where the SDK bridge reaches the UI module's layer nodes and root rectangle (the age notice's parent and
// area); until the UI module wires these hooks there is neither, and the notice is not placed.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/statics.h"

namespace Engine {
class Transform;
}

namespace GameFramework::Seams {

struct UIModule {
    // The layer node of that name ("UIMessage"), or null.
    static inline std::function<Engine::Transform*(const std::string& layer)> GetLayerHook;
    // The rectangle of the UI module's root, or nothing.
    static inline std::function<std::optional<Engine::Rect>()> RootRectHook;

    static Engine::Transform* GetLayer(const std::string& layer) {
        return GetLayerHook ? GetLayerHook(layer) : nullptr;
    }
    static std::optional<Engine::Rect> RootRect() { return RootRectHook ? RootRectHook() : std::nullopt; }
};

inline const bool kUIModuleSeamReset = Engine::Statics::OnReset([] {
    UIModule::GetLayerHook = nullptr;
    UIModule::RootRectHook = nullptr;
});

}  // namespace GameFramework::Seams
