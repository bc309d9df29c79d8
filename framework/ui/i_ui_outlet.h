// The outlet interface of a UI screen: its scene object and its named outlets.
#pragma once
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace GameFramework {

// One named outlet: the name code looks it up by, the component type the package JSON names, the object.
struct OutletInfo {
    std::string Name;
    std::string ComponentType;
    Engine::Ref<Engine::Object> Object;
};

class IUIoutlet {
public:
    virtual ~IUIoutlet() = default;
    virtual Engine::GameObject* MgameObject() const = 0;
    virtual const std::vector<OutletInfo>& OutletInfos() const = 0;
};

}  // namespace GameFramework
