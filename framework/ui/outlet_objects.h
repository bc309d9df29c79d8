// The named outlets of one screen object, read once from its IUIoutlet: outlet name to scene object.
#pragma once
#include <map>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace GameFramework {

class OutletObjects {
public:
    // Reads root's IUIoutlet; without one (or without a root) the map stays empty and a line is logged.
    explicit OutletObjects(Engine::GameObject* root);

    // The object of that outlet, or null with a warning (also when it has been destroyed since).
    Engine::GameObject* GetGameObject(const std::string& name) const;

private:
    std::string m_RootName;
    std::map<std::string, Engine::Ref<Engine::GameObject>> m_Objects;
};

}  // namespace GameFramework
