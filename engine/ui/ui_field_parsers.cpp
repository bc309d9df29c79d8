// Field values of the UI's own types: sprites named by atlas and sprite name.
#include "engine/ui/ui_field_parsers.h"

#include "engine/core/field_parser.h"
#include "engine/ui/sprite.h"
#include "engine/ui/sprite_atlas.h"

namespace Engine {

bool FieldParser<std::shared_ptr<Sprite>>::Parse(const nlohmann::json& v, std::shared_ptr<Sprite>& out,
                                                 const FieldContext& context, std::string& error) {
    if (!v.is_object() || !v.contains("atlas")) return detail::ParseAssetReference(v, out, context, error);
    const auto& atlas = v["atlas"];
    auto sprite = v.find("sprite");
    if (!atlas.is_string() || sprite == v.end() || !sprite->is_string())
        return detail::Fail(error, "expected {\"atlas\": atlasName, \"sprite\": spriteName}");
    const auto& atlasName = atlas.get_ref<const std::string&>();
    const auto& spriteName = sprite->get_ref<const std::string&>();
    if (auto found = std::dynamic_pointer_cast<Sprite>(context.FindAsset(atlasName, spriteName))) {
        out = std::move(found);
        return true;
    }
    if (!std::dynamic_pointer_cast<SpriteAtlas>(context.FindAsset(atlasName, {})))
        return detail::Fail(error, "no sprite atlas \"" + atlasName + "\"");
    return detail::Fail(error, "the atlas \"" + atlasName + "\" has no sprite \"" + spriteName + "\"");
}

}  // namespace Engine
