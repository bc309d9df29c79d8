// Named nodes of a model, named in the scene's package JSON and looked up by name.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "framework/core/full_type_name.h"

namespace GameFramework {

class ModelOutlet : public Engine::Component {
public:
    HGAME_FULL_TYPE_NAME(ModelOutlet, "GameFramework.ModelOutlet")

    struct ModelOutletInfo {
        std::string NodeName;
        Engine::Ref<Engine::Transform> transform;
    };

    std::vector<ModelOutletInfo> OutletInfos;

    // The name index, built from OutletInfos on first use and kept: later changes of the list are not seen.
    // A repeated NodeName keeps its first node (with a warning).
    const std::map<std::string, Engine::Ref<Engine::Transform>>& dicOutletInfo();
    // The node stored under name, or null (also once it has been destroyed).
    Engine::Transform* GetNode(const std::string& name);
    // The T on the node stored under name, or null.
    template <class T>
    T* GetComponent(const std::string& name) {
        Engine::Transform* node = GetNode(name);
        return node ? node->gameObject()->GetComponent<T>() : nullptr;
    }
    using Engine::Component::GetComponent;

private:
    std::optional<std::map<std::string, Engine::Ref<Engine::Transform>>> m_dicOutletInfo;
};

}  // namespace GameFramework
