// UI helpers for game code and scene components: an image's sprite set from a sprite atlas package.
#pragma once
#include <string>

namespace Engine {
class Image;
}

namespace GameFramework {

class UIExtension {
public:
    // Loads "UIAtlas/<atlasName>.spriteatlas" through the resources module; once it has loaded (a later
    // frame, after the module's step) the image takes the atlas's sprite of that name, sized to it when
    // setNativeSize. The image holds the atlas package while it shows that sprite (until another sprite or
    // its destruction). Nothing for a missing image; skipped for an image destroyed meanwhile.
    static void SetSprite(Engine::Image* image, const std::string& atlasName, const std::string& spriteName,
                          bool setNativeSize = false);
};

}  // namespace GameFramework
