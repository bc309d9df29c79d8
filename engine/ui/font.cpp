// Fonts from metric descriptions.
#include "engine/ui/font.h"

#include <nlohmann/json.hpp>

#include "engine/core/statics.h"
#include "engine/core/utf8.h"

namespace Engine {
namespace {
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

bool ReadUv(const nlohmann::json& j, Rect& uv, std::string* error) {
    if (!j.is_array() || j.size() != 4)
        return Fail(error, "a character's \"uv\" must be [x, y, width, height]");
    for (auto& v : j)
        if (!v.is_number()) return Fail(error, "a character's \"uv\" must hold numbers");
    uv = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    return true;
}

bool ReadMetrics(const nlohmann::json& j, FontMetrics& m, std::string* error) {
    if (!j.is_object()) return Fail(error, "a font description must be a JSON object");
    auto number = [&](const char* key, auto& into) {
        if (!j.contains(key)) return true;
        if (!j[key].is_number())
            return Fail(error, std::string("font field \"") + key + "\" must be a number");
        into = j[key].get<std::remove_reference_t<decltype(into)>>();
        return true;
    };
    if (j.contains("name")) {
        if (!j["name"].is_string()) return Fail(error, "font field \"name\" must be a string");
        m.name = j["name"].get<std::string>();
    }
    if (!number("fontSize", m.fontSize) || !number("lineHeight", m.lineHeight) ||
        !number("defaultAdvance", m.defaultAdvance))
        return false;
    if (m.fontSize <= 0) return Fail(error, "font field \"fontSize\" must be positive");
    if (j.contains("advances")) {
        if (!j["advances"].is_object()) return Fail(error, "font field \"advances\" must be an object");
        for (auto& [chars, advance] : j["advances"].items()) {
            if (!advance.is_number()) return Fail(error, "font \"advances\" values must be numbers");
            for (char32_t cp : Utf8::Decode(chars)) m.characters[cp].advance = advance.get<float>();
        }
    }
    if (j.contains("characters")) {
        if (!j["characters"].is_array()) return Fail(error, "font field \"characters\" must be an array");
        for (auto& c : j["characters"]) {
            if (!c.is_object() || !c.contains("char") || !c["char"].is_string())
                return Fail(error, "each font character needs a \"char\" string");
            const std::u32string cps = Utf8::Decode(c["char"].get<std::string>());
            if (cps.size() != 1) return Fail(error, "a font character's \"char\" must be one character");
            CharacterInfo info;
            info.advance = m.defaultAdvance;
            if (c.contains("advance")) {
                if (!c["advance"].is_number())
                    return Fail(error, "a character's \"advance\" must be a number");
                info.advance = c["advance"].get<float>();
            }
            if (c.contains("uv") && !ReadUv(c["uv"], info.uv, error)) return false;
            m.characters[cps[0]] = info;
        }
    }
    return true;
}
}  // namespace

Font::Font(FontMetrics metrics) : metrics_(std::move(metrics)) {
    if (metrics_.fontSize <= 0) metrics_.fontSize = 32;
    SetName(metrics_.name);
}

std::shared_ptr<Font> Font::FromJson(const nlohmann::json& description, std::string* error) {
    FontMetrics m;
    if (!ReadMetrics(description, m, error)) return nullptr;
    return std::make_shared<Font>(std::move(m));
}

std::shared_ptr<Font> Font::FromJsonText(std::string_view text, std::string* error) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Fail(error, "a font description must be valid JSON");
        return nullptr;
    }
    return FromJson(j, error);
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font;
    static const bool reset =
        Statics::OnReset([] { font.reset(); }, Statics::Layer::Engine);  // requests are per test
    (void)reset;
    if (!font) font = std::make_shared<Font>(FontMetrics{"Default", 32, 32, 16, {}});
    return font;
}

float Font::GetAdvance(char32_t cp, float size) const {
    auto it = metrics_.characters.find(cp);
    const float advance = it == metrics_.characters.end() ? metrics_.defaultAdvance : it->second.advance;
    return advance * size / static_cast<float>(metrics_.fontSize);
}

Rect Font::GetUV(char32_t cp) const {
    auto it = metrics_.characters.find(cp);
    return it == metrics_.characters.end() ? Rect{0, 0, 1, 1} : it->second.uv;
}

void Font::RequestCharactersInTexture(std::string_view characters, int /*size*/, FontStyle /*style*/) {
    for (char32_t cp : Utf8::Decode(characters))
        if (requested_.find(cp) == std::u32string::npos) requested_.push_back(cp);
}

}  // namespace Engine
