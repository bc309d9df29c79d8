// A sprite atlas: named sprites cut from one texture, looked up by name; carried by asset packages.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/asset.h"
#include "engine/ui/sprite.h"

namespace Engine {

class SpriteAtlas : public Asset {
public:
    // {"name": "common", "texture": {"name": "common_tex", "width": 1024, "height": 1024},
    //  "sprites": [<sprite descriptions, see Sprite::FromJson>]}. Null and the reason in error when
    //  malformed.
    static std::shared_ptr<SpriteAtlas> FromJson(const nlohmann::json& description,
                                                 std::string* error = nullptr);
    static std::shared_ptr<SpriteAtlas> FromJsonText(std::string_view text, std::string* error = nullptr);

    void AddSprite(std::shared_ptr<Sprite> sprite);
    // The first sprite of that name, or null.
    std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
    const std::vector<std::shared_ptr<Sprite>>& GetSprites() const { return sprites_; }
    int spriteCount() const { return static_cast<int>(sprites_.size()); }

private:
    std::vector<std::shared_ptr<Sprite>> sprites_;
};

}  // namespace Engine
