// HTML colour parsing.
#include "engine/ui/color_utility.h"

#include <cstdio>
#include <utility>

#include "engine/core/strings.h"

namespace Engine {
namespace {
// Converts between colours and HTML colour texts. Parsing looks a text without '#' up in this
// table and reads one with '#' as hex digits, and writes the result only once the whole text is
// accepted. Formatting builds its text channel by channel through Hex2. Names are compared in
// lower case, so entries here must be lower case to be found.
constexpr std::pair<const char*, Color32> kNamed[] = {
    {"red", {255, 0, 0, 255}},       {"cyan", {0, 255, 255, 255}},        {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},  {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},  {"lime", {0, 255, 0, 255}},          {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}}, {"silver", {192, 192, 192, 255}},    {"grey", {128, 128, 128, 255}},
    {"gray", {128, 128, 128, 255}},  {"black", {0, 0, 0, 255}},           {"orange", {255, 165, 0, 255}},
    {"brown", {165, 42, 42, 255}},   {"maroon", {128, 0, 0, 255}},        {"green", {0, 128, 0, 255}},
    {"olive", {128, 128, 0, 255}},   {"navy", {0, 0, 128, 255}},          {"teal", {0, 128, 128, 255}},
    {"aqua", {0, 255, 255, 255}},    {"magenta", {255, 0, 255, 255}},
};

// The value goes through the Color32 conversion in all four channels, so reading r is enough. The
// buffer holds two digits and the terminator.
std::string Hex2(float v) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", Color32::From({v, v, v, v}).r);
    return buf;
}
}  // namespace

bool ColorUtility::TryParseHtmlString(std::string_view text, Color& color) {
    if (text.empty()) return false;
    if (text[0] != '#') {
        const std::string lower = AsciiLower(text);
        for (auto& [name, value] : kNamed)
            if (lower == name) {
                color = value.ToColor();
                return true;
            }
        return false;
    }
    const std::string_view digits = text.substr(1);
    // Every digit is checked before any is used, so the loops below never see a negative digit
    // value.
    for (char c : digits)
        if (HexDigitValue(c) < 0) return false;
    // Alpha keeps 255 when the text has no alpha digits.
    int channels[4] = {255, 255, 255, 255};
    if (digits.size() == 3 || digits.size() == 4) {
        // Multiplying by 17 doubles the digit: 8 becomes 136, the same as "88", and F becomes 255.
        for (size_t i = 0; i < digits.size(); ++i) channels[i] = HexDigitValue(digits[i]) * 17;
    } else if (digits.size() == 6 || digits.size() == 8) {
        // Pairs are read high digit first: "80" is 8 * 16 + 0 = 128.
        for (size_t i = 0; i < digits.size() / 2; ++i)
            channels[i] = HexDigitValue(digits[2 * i]) * 16 + HexDigitValue(digits[2 * i + 1]);
    } else {
        // Any other length, such as a lone "#", is no colour.
        return false;
    }
    color = Color32{static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
                    static_cast<std::uint8_t>(channels[2]), static_cast<std::uint8_t>(channels[3])}
                .ToColor();
    return true;
}

// The text has no leading '#'; add one before giving it to TryParseHtmlString, which would
// otherwise look it up as a name.
std::string ColorUtility::ToHtmlStringRGB(Color color) {
    return Hex2(color.r) + Hex2(color.g) + Hex2(color.b);
}
std::string ColorUtility::ToHtmlStringRGBA(Color color) { return ToHtmlStringRGB(color) + Hex2(color.a); }

}  // namespace Engine
