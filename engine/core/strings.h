// ASCII text helpers: case folding, case-blind comparison, trimming and hexadecimal digits. They never
// consult the C locale, and bytes outside ASCII (UTF-8 included) pass through untouched.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Engine {

// What the "C" locale counts as white space: space, tab, LF, VT, FF, CR.
inline constexpr std::string_view kAsciiSpace = " \t\n\v\f\r";

constexpr bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Only 'A'..'Z' change.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

// Equal when lower-cased in ASCII only: "ABC" matches "abc", "É" matches only itself.
constexpr bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// Without the leading / trailing / surrounding characters of the set (ASCII white space by default). The
// result is always a view into text, also when nothing is left.
constexpr std::string_view TrimStart(std::string_view text, std::string_view characters = kAsciiSpace) {
    const std::size_t first = text.find_first_not_of(characters);
    return text.substr(first == std::string_view::npos ? text.size() : first);
}
constexpr std::string_view TrimEnd(std::string_view text, std::string_view characters = kAsciiSpace) {
    const std::size_t last = text.find_last_not_of(characters);
    return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}
constexpr std::string_view Trim(std::string_view text, std::string_view characters = kAsciiSpace) {
    return TrimEnd(TrimStart(text, characters), characters);
}

// 0..15 for '0'..'9', 'a'..'f' and 'A'..'F'; -1 for anything else.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two lower-case hexadecimal digits per byte, high nibble first.
inline std::string HexLower(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(2 * bytes.size(), '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return out;
}

}  // namespace Engine
