// Parsing of the compound field values: number groups and colours.
#include "engine/field_parser.h"

namespace Engine::detail {

// Reads colours and number groups from JSON, with a message in error when the shape is wrong. Both
// colour parsers take a string as hex through ParseHexColor; otherwise Color uses ParseFloats and
// Color32 the byte-vector parser. ParseFloats writes straight into out, so a failure can leave
// earlier numbers there, and an absent optional member keeps the value the caller put in
// beforehand.
bool ParseFloats(const nlohmann::json& value, float* out, std::size_t minCount, std::size_t maxCount,
                 const char* const* names, std::string& error) {
    const std::string expected = "expected " + std::to_string(minCount) +
                                 (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) + " numbers";
    if (value.is_array()) {
        if (value.size() < minCount || value.size() > maxCount) return Fail(error, expected);
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number()) return Fail(error, expected);
            out[i] = value[i].get<float>();
        }
        return true;
    }
    if (value.is_object()) {
        for (std::size_t i = 0; i < maxCount; ++i) {
            auto it = value.find(names[i]);
            if (it == value.end()) {
                if (i < minCount) return Fail(error, std::string("missing \"") + names[i] + "\"");
                continue;
            }
            if (!it->is_number()) return Fail(error, std::string("\"") + names[i] + "\" is not a number");
            out[i] = it->get<float>();
        }
        return true;
    }
    return Fail(error, expected);
}

bool ParseHexColor(std::string_view text, Color32& out) {
    if (text.empty() || text.front() != '#') return false;
    text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    // Alpha starts at 255, so six digits give an opaque colour: "#FF8000" becomes 255, 128, 0,
    // 255.
    std::uint8_t parts[4] = {255, 255, 255, 255};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        unsigned v = 0;
        auto [ptr, ec] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, v, 16);
        // The end pointer matters as well as the error code: for the pair "1G" the conversion
        // succeeds with 1 but stops at the G, and the text must be refused.
        if (ec != std::errc{} || ptr != text.data() + 2 * i + 2) return false;
        parts[i] = static_cast<std::uint8_t>(v);
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

}  // namespace Engine::detail

namespace Engine {

bool FieldParser<Color>::Parse(const nlohmann::json& v, Color& out, const FieldContext&, std::string& error) {
    if (v.is_string()) {
        Color32 c;
        if (!detail::ParseHexColor(v.get<std::string>(), c))
            return detail::Fail(error, "expected \"#RRGGBB\" or \"#RRGGBBAA\"");
        out = c.ToColor();
        return true;
    }
    static const char* const names[] = {"r", "g", "b", "a"};
    // Alpha is preset to 1 because only three numbers are required. Parsing into this local array
    // leaves out untouched on failure.
    float f[4] = {0, 0, 0, 1};
    if (!detail::ParseFloats(v, f, 3, 4, names, error)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

bool FieldParser<Color32>::Parse(const nlohmann::json& v, Color32& out, const FieldContext& context,
                                 std::string& error) {
    if (v.is_string()) {
        if (!detail::ParseHexColor(v.get<std::string>(), out))
            return detail::Fail(error, "expected \"#RRGGBB\" or \"#RRGGBBAA\"");
        return true;
    }
    std::vector<std::uint8_t> parts;
    if (!FieldParser<std::vector<std::uint8_t>>::Parse(v, parts, context, error)) return false;
    // The vector parser accepts other lengths, so the count is checked before parts are indexed.
    if (parts.size() < 3 || parts.size() > 4) return detail::Fail(error, "expected 3 or 4 integers 0..255");
    out = {parts[0], parts[1], parts[2], parts.size() == 4 ? parts[3] : std::uint8_t{255}};
    return true;
}

}  // namespace Engine
