// Parsing of the compound field values: number groups, colours and enum members by name.
#include "engine/core/field_parser.h"

#include <limits>

namespace Engine::detail {

// Turns JSON values into floats, enum values and colours for the field parsers, reporting failure
// by a false result, in most cases with a reason in error. ParseFloats reads number groups through
// ToFloat, and ParseEnumValue hands single values or list elements to ParseOneMember. The two
// colour parsers try the hex text form first and then a list of numbers. ParseFloats may have
// written some numbers before it fails, so its callers pass a local array and copy it out only on
// success.
bool ToFloat(const nlohmann::json& value, float& out) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    constexpr double kMax = std::numeric_limits<float>::max();
    if (!(d >= -kMax && d <= kMax)) return false;  // also NaN and infinities
    out = static_cast<float>(d);
    return true;
}

// out must have room for maxCount floats, and names must hold as many entries when an object is
// given. Optional numbers that are absent leave their slots alone, so the caller's preset values
// act as defaults. Object keys outside names are ignored.
bool ParseFloats(const nlohmann::json& value, float* out, std::size_t minCount, std::size_t maxCount,
                 const char* const* names, std::string& error) {
    const std::string expected = "expected " + std::to_string(minCount) +
                                 (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) + " numbers";
    if (value.is_array()) {
        if (value.size() < minCount || value.size() > maxCount) return Fail(error, expected);
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!ToFloat(value[i], out[i])) return Fail(error, expected + " within float range");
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
            if (!ToFloat(*it, out[i]))
                return Fail(error, std::string("\"") + names[i] + "\" is not a number within float range");
        }
        return true;
    }
    return Fail(error, expected);
}

namespace {
std::string MemberList(const EnumNames& names) {
    std::string list;
    for (const auto& [name, value] : names.members) list += (list.empty() ? "" : ", ") + name;
    return list;
}

bool ParseOneMember(const nlohmann::json& value, const EnumNames& names, std::int64_t& out,
                    std::string& error) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        for (const auto& [name, member] : names.members)
            if (name == text) {
                out = member;
                return true;
            }
        return Fail(error, "unknown member \"" + text + "\" (one of " + MemberList(names) + ")");
    }
    if (!value.is_number_integer()) return Fail(error, "expected a member name or its number");
    // The parser stores non-negative integers as unsigned; one above the int64 maximum would turn
    // negative in the conversion below and could then match a negative member.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())
        return Fail(error, "no member has the value " + value.dump());
    const auto number = value.get<std::int64_t>();
    if (names.flags) {
        std::int64_t all = 0;
        for (const auto& [name, member] : names.members) all |= member;
        // With members 1, 2 and 4 the mask is 7: 5 passes, while 8 leaves a bit outside the mask
        // and is refused. Zero always passes, even if no member has that value.
        if ((number & ~all) != 0) return Fail(error, "the value " + value.dump() + " has bits of no member");
        out = number;
        return true;
    }
    for (const auto& [name, member] : names.members)
        if (member == number) {
            out = number;
            return true;
        }
    return Fail(error, "no member has the value " + value.dump() + " (members: " + MemberList(names) + ")");
}
}  // namespace

bool ParseEnumValue(const nlohmann::json& value, const EnumNames& names, std::int64_t& out,
                    std::string& error) {
    // Only flag enums take a list; for other enums an array goes on to ParseOneMember, which
    // refuses it as neither a name nor an integer.
    if (!names.flags || !value.is_array()) return ParseOneMember(value, names, out, error);
    std::int64_t combined = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        std::int64_t member = 0;
        if (!ParseOneMember(value[i], names, member, error)) {
            error = "element " + std::to_string(i) + ": " + error;
            return false;
        }
        // Elements may be names or numbers: with members A = 1 and B = 4, ["A", 4] gives 5. An
        // empty list gives 0.
        combined |= member;
    }
    out = combined;
    return true;
}

bool ParseHexColor(std::string_view text, Color32& out) {
    if (text.empty() || text.front() != '#') return false;
    text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    // Alpha starts at 255 and is overwritten only by a fourth digit pair: "#FF8000" gives 255,
    // 128, 0, 255.
    std::uint8_t parts[4] = {255, 255, 255, 255};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        unsigned v = 0;
        auto [ptr, ec] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, v, 16);
        // from_chars stops at the first character that is not a hex digit, so "1G" would read as
        // 1; the end check makes both characters count.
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
    // Alpha is preset to 1 because only three numbers are required: [1, 0.5, 0] gives an opaque
    // colour.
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
    // The byte vector parser does the range check, so 256 or -1 fails here with the element's
    // index in the error. It accepts arrays only, so the {"r": ...} form that Color takes is
    // refused.
    if (!FieldParser<std::vector<std::uint8_t>>::Parse(v, parts, context, error)) return false;
    if (parts.size() < 3 || parts.size() > 4) return detail::Fail(error, "expected 3 or 4 integers 0..255");
    out = {parts[0], parts[1], parts[2], parts.size() == 4 ? parts[3] : std::uint8_t{255}};
    return true;
}

}  // namespace Engine
