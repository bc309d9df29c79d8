// A font with fixed metrics (per-character advance and texture rectangle, line height), carried by asset
// packages.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/asset.h"
#include "engine/core/math.h"

namespace Engine {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct CharacterInfo {
    float advance = 0;    // at the font's own size
    Rect uv{0, 0, 1, 1};  // texture rectangle of the glyph
};

// All sizes are at the font's own size and scale linearly with the size a text asks for.
struct FontMetrics {
    std::string name;
    int fontSize = 32;
    float lineHeight = 32;
    float defaultAdvance = 16;  // characters the table lacks
    std::map<char32_t, CharacterInfo> characters;
};

class Font : public Asset {
public:
    explicit Font(FontMetrics metrics);

    // The description packages carry:
    //   {"name": "ResourcesFont", "fontSize": 32, "lineHeight": 38, "defaultAdvance": 16,
    //    "advances": {"iIl": 8, "W": 30},                      (every character of the key gets that advance)
    //    "characters": [{"char": "A", "advance": 20, "uv": [x, y, w, h]}]}
    // Every field is optional; sizes, advances and uvs are numbers up to 65536 in size (fontSize a positive
    // whole number). A description that is not such an object gives null and the reason in error.
    static std::shared_ptr<Font> FromJson(const nlohmann::json& description, std::string* error = nullptr);
    static std::shared_ptr<Font> FromJsonText(std::string_view text, std::string* error = nullptr);
    // The built-in font a new text starts with: size 32, line height 32, every advance half the size.
    static std::shared_ptr<Font> Default();

    int fontSize() const { return metrics_.fontSize; }
    float lineHeight() const { return metrics_.lineHeight; }
    const FontMetrics& metrics() const { return metrics_; }
    bool HasCharacter(char32_t cp) const { return metrics_.characters.count(cp) > 0; }
    // The advance of a character drawn at size.
    float GetAdvance(char32_t cp, float size) const;
    Rect GetUV(char32_t cp) const;

    // Renders the characters into the glyph texture ahead of use. Metrics are fixed here, so this only
    // records which characters were asked for (each once, in first-request order).
    void RequestCharactersInTexture(std::string_view characters, int size = 0,
                                    FontStyle style = FontStyle::Normal);
    const std::u32string& requestedCharacters() const { return requested_; }

private:
    FontMetrics metrics_;
    std::u32string requested_;
};

}  // namespace Engine
