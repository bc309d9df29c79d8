// Fonts from metric descriptions.
#include "engine/ui/font.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/statics.h"
#include "engine/core/utf8.h"

namespace Engine {
namespace {
// Turns JSON font descriptions into metrics and answers advance and texture rectangle queries from
// them. The readers stop at the first bad value, return false and leave the reason in error when
// the caller passed one; FromJson then drops the partly filled metrics and returns null, so no
// Font is built from a refused description. FromJsonText only adds the parsing step in front of
// FromJson. Font-wide fields are read before the character tables, because a character without an
// advance of its own copies the font's default.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// Sizes and advances beyond this (or no finite number) are refused: a text laid out from them would place its
// quads at infinity.
constexpr double kLargestMetric = 65536;

// A number of at most kLargestMetric in size.
bool ReadMetric(const nlohmann::json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // Tested as a double, before the narrowing to float. The limit is inclusive in both
    // directions: 65536 and -65536 pass, 65537 does not. out is written only on success, so a
    // caller's default survives a refusal.
    if (!std::isfinite(d) || std::abs(d) > kLargestMetric) return false;
    out = static_cast<float>(d);
    return true;
}

// Collects the four parts first and assigns uv only when all of them are valid, so a failure
// leaves uv as it was.
bool ReadUv(const nlohmann::json& j, Rect& uv, std::string* error) {
    if (!j.is_array() || j.size() != 4)
        return Fail(error, "a character's \"uv\" must be [x, y, width, height]");
    float parts[4];
    for (std::size_t k = 0; k < 4; ++k)
        if (!ReadMetric(j[k], parts[k]))
            return Fail(error, "a character's \"uv\" must hold numbers up to 65536");
    uv = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

// The "advances" object: each key's characters take its value as their advance.
bool ReadAdvances(const nlohmann::json& advances, FontMetrics& m, std::string* error) {
    if (!advances.is_object()) return Fail(error, "font field \"advances\" must be an object");
    for (auto& [chars, advance] : advances.items()) {
        float value = 0;
        if (!ReadMetric(advance, value))
            return Fail(error, "font \"advances\" values must be numbers up to 65536");
        // The library iterates an object's keys in sorted order, not in file order, so a character
        // named by two keys takes the value of the key that sorts last: with "iIl": 8 and "l": 10,
        // the l gets 10. A character new to the table keeps the default uv, the whole texture.
        for (char32_t cp : Utf8::Decode(chars)) m.characters[cp].advance = value;
    }
    return true;
}

// One entry of "characters": its one character, its advance (default: the font's) and its uv.
bool ReadCharacter(const nlohmann::json& c, FontMetrics& m, std::string* error) {
    if (!c.is_object() || !c.contains("char") || !c["char"].is_string())
        return Fail(error, "each font character needs a \"char\" string");
    const std::u32string cps = Utf8::Decode(c["char"].get<std::string>());
    // Counts code points after decoding, so an empty string is refused, and so is a letter
    // followed by a separate combining mark.
    if (cps.size() != 1) return Fail(error, "a font character's \"char\" must be one character");
    CharacterInfo info;
    info.advance = m.defaultAdvance;
    if (c.contains("advance")) {
        if (!ReadMetric(c["advance"], info.advance))
            return Fail(error, "a character's \"advance\" must be a number up to 65536");
    }
    if (c.contains("uv") && !ReadUv(c["uv"], info.uv, error)) return false;
    // Replaces the whole entry, including an advance set through "advances". With "advances" {"A":
    // 30} and a "characters" entry for A that gives only a uv, A ends up with the font's default
    // advance, not 30. Of two entries for one character the later wins.
    m.characters[cps[0]] = info;
    return true;
}

bool ReadMetrics(const nlohmann::json& j, FontMetrics& m, std::string* error) {
    if (!j.is_object()) return Fail(error, "a font description must be a JSON object");
    auto number = [&](const char* key, float& into) {
        // A missing key counts as success and leaves the target at its FontMetrics default.
        if (!j.contains(key) || ReadMetric(j[key], into)) return true;
        return Fail(error, std::string("font field \"") + key + "\" must be a number up to 65536");
    };
    if (j.contains("name")) {
        if (!j["name"].is_string()) return Fail(error, "font field \"name\" must be a string");
        m.name = j["name"].get<std::string>();
    }
    // Goes through a float so that the same reader and limit apply; whole numbers up to 65536 are
    // exact in a float, so the cast back to int loses nothing.
    float fontSize = static_cast<float>(m.fontSize);
    if (!number("fontSize", fontSize) || !number("lineHeight", m.lineHeight) ||
        !number("defaultAdvance", m.defaultAdvance))
        return false;
    // Refuses 0 and 32.5 alike. GetAdvance divides by this size.
    if (fontSize < 1 || fontSize != std::floor(fontSize))
        return Fail(error, "font field \"fontSize\" must be a positive whole number");
    m.fontSize = static_cast<int>(fontSize);
    // Must come after the default advance is read and before "characters", whose entries override
    // these.
    if (j.contains("advances") && !ReadAdvances(j["advances"], m, error)) return false;
    if (j.contains("characters")) {
        if (!j["characters"].is_array()) return Fail(error, "font field \"characters\" must be an array");
        for (auto& c : j["characters"])
            if (!ReadCharacter(c, m, error)) return false;
    }
    return true;
}
}  // namespace

Font::Font(FontMetrics metrics) : metrics_(std::move(metrics)) {
    // Metrics built in code do not pass through ReadMetrics, so a size of zero or less is replaced
    // here to keep GetAdvance from dividing by zero.
    if (metrics_.fontSize <= 0) metrics_.fontSize = 32;
    SetName(metrics_.name);
}

std::shared_ptr<Font> Font::FromJson(const nlohmann::json& description, std::string* error) {
    FontMetrics m;
    if (!ReadMetrics(description, m, error)) return nullptr;
    return std::make_shared<Font>(std::move(m));
}

std::shared_ptr<Font> Font::FromJsonText(std::string_view text, std::string* error) {
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which is tested next, instead of throwing.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Fail(error, "a font description must be valid JSON");
        return nullptr;
    }
    return FromJson(j, error);
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font;
    // Initialised once, on the first call, so the reset callback is registered a single time. The
    // callback drops only this pointer; a text still holding the old font keeps it alive, and the
    // next call builds a new one with no recorded requests.
    static const bool reset =
        Statics::OnReset([] { font.reset(); }, Statics::Layer::Engine);  // requests are per test
    (void)reset;
    if (!font) font = std::make_shared<Font>(FontMetrics{"Default", 32, 32, 16, {}});
    return font;
}

float Font::GetAdvance(char32_t cp, float size) const {
    auto it = metrics_.characters.find(cp);
    const float advance = it == metrics_.characters.end() ? metrics_.defaultAdvance : it->second.advance;
    // Scales linearly from the font's own size: an advance of 20 in a font of size 32, drawn at
    // size 16, gives 20 * 16 / 32 = 10.
    return advance * size / static_cast<float>(metrics_.fontSize);
}

Rect Font::GetUV(char32_t cp) const {
    auto it = metrics_.characters.find(cp);
    return it == metrics_.characters.end() ? Rect{0, 0, 1, 1} : it->second.uv;
}

void Font::RequestCharactersInTexture(std::string_view characters, int /*size*/, FontStyle /*style*/) {
    // The search before each append keeps entries unique and in order: "abca" followed by "cd"
    // leaves "abcd". Size and style play no part.
    for (char32_t cp : Utf8::Decode(characters))
        if (requested_.find(cp) == std::u32string::npos) requested_.push_back(cp);
}

}  // namespace Engine
