// Field values of the UI's own types: a sprite named by its atlas and its name within it. Included by
// sprite.h, so every field of a sprite type reads the same forms.
#pragma once
#include <memory>
#include <string>

#include "engine/core/field_parser_fwd.h"

namespace Engine {

class Sprite;

// {"atlas": "logos_mm", "sprite": "logo_a"} (a sprite of an atlas entry), or any form of an asset
// reference: an entry name, {"asset": name, "sub": spriteName}, or null.
template <>
struct FieldParser<std::shared_ptr<Sprite>> {
    static bool Parse(const nlohmann::json& v, std::shared_ptr<Sprite>& out, const FieldContext& context,
                      std::string& error);
};

}  // namespace Engine
