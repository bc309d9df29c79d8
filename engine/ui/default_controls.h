// The engine's ready-made UI objects, made the way a UI editor's "create" menu makes them.
#pragma once
#include "engine/core/game_object.h"

namespace Engine {

class DefaultControls {
public:
    // A root object "Image" with a rect transform of 100 x 100 and an image: no sprite, white, simple,
    // raycast target on.
    static GameObject* CreateImage();
};

}  // namespace Engine
