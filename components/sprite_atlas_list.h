// A list of sprite atlases named in the scene's package JSON, so a scene keeps them loaded with it.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/sprite_atlas.h"
#include "framework/core/full_type_name.h"

namespace GameFramework {

class SpriteAtlasList : public Engine::Component {
public:
    HGAME_FULL_TYPE_NAME(SpriteAtlasList, "GameFramework.SpriteAtlasList")

    std::vector<std::shared_ptr<Engine::SpriteAtlas>> AtlasList;
};

}  // namespace GameFramework
