// Sprite atlases.
#include "engine/ui/sprite_atlas.h"

#include <nlohmann/json.hpp>

namespace Engine {

// Builds an atlas from JSON: the optional texture is made once and shared by every sprite, then
// the sprites are read in array order. One malformed part drops the whole atlas and returns null;
// for a bad sprite the reason is left to Sprite::FromJson, which gets the same error pointer.
// FromJsonText parses and then follows this path, and GetSprite later searches the list that
// AddSprite fills.
std::shared_ptr<SpriteAtlas> SpriteAtlas::FromJson(const nlohmann::json& j, std::string* error) {
    auto fail = [&](const char* why) -> std::shared_ptr<SpriteAtlas> {
        if (error) *error = why;
        return nullptr;
    };
    if (!j.is_object()) return fail("a sprite atlas description must be a JSON object");
    std::shared_ptr<Texture2D> texture;
    if (j.contains("texture")) {
        const auto& t = j["texture"];
        if (!t.is_object() || !t.value("name", nlohmann::json()).is_string() ||
            !t.value("width", nlohmann::json()).is_number_integer() ||
            !t.value("height", nlohmann::json()).is_number_integer())
            return fail("an atlas \"texture\" needs a \"name\", a \"width\" and a \"height\"");
        texture = std::make_shared<Texture2D>(t["name"].get<std::string>(), t["width"].get<int>(),
                                              t["height"].get<int>());
    }
    auto atlas = std::make_shared<SpriteAtlas>();
    if (j.contains("name")) {
        if (!j["name"].is_string()) return fail("an atlas \"name\" must be a string");
        atlas->SetName(j["name"].get<std::string>());
    }
    if (j.contains("sprites")) {
        if (!j["sprites"].is_array()) return fail("an atlas \"sprites\" must be an array");
        for (const auto& s : j["sprites"]) {
            auto sprite = Sprite::FromJson(s, texture, error);
            if (!sprite) return nullptr;
            atlas->AddSprite(std::move(sprite));
        }
    }
    return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromJsonText(std::string_view text, std::string* error) {
    // With no callback and exceptions turned off, a syntax error gives a discarded value instead
    // of a throw, so it can be reported through error.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = "a sprite atlas description must be valid JSON";
        return nullptr;
    }
    return FromJson(j, error);
}

void SpriteAtlas::AddSprite(std::shared_ptr<Sprite> sprite) {
    // Null sprites are dropped here because GetSprite dereferences each entry without a check.
    if (sprite) sprites_.push_back(std::move(sprite));
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
    // A linear scan in insertion order, so a later sprite with a duplicate name stays in the list
    // but is not found by name.
    for (auto& s : sprites_)
        if (s->name() == name) return s;
    return nullptr;
}

}  // namespace Engine
