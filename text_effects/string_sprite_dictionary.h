// Sprites by path, as a rich text's designer presets them: a dictionary the component's data carries.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/field_parser.h"
#include "engine/ui/sprite.h"

namespace GameFramework {

class StringSpriteDictionary {
public:
    bool ContainsKey(const std::string& key) const { return items.count(key) > 0; }
    // The sprite stored for key; null when there is none (or null is stored).
    std::shared_ptr<Engine::Sprite> operator[](const std::string& key) const {
        auto it = items.find(key);
        return it != items.end() ? it->second : nullptr;
    }
    void Set(std::string key, std::shared_ptr<Engine::Sprite> sprite) {
        items[std::move(key)] = std::move(sprite);
    }
    std::size_t size() const { return items.size(); }

    std::map<std::string, std::shared_ptr<Engine::Sprite>> items;
};

}  // namespace GameFramework

namespace Engine {
// Data: {"icon/a": spriteReference, ...} (any form of a sprite field, null included).
template <>
struct FieldParser<GameFramework::StringSpriteDictionary> {
    static bool Parse(const nlohmann::json& v, GameFramework::StringSpriteDictionary& out,
                      const FieldContext& context, std::string& error) {
        return FieldParser<std::map<std::string, std::shared_ptr<Sprite>>>::Parse(v, out.items, context,
                                                                                  error);
    }
};
}  // namespace Engine
