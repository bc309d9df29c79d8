// UTF-8 decoding with the replacement of malformed pieces (Unicode's "maximal subpart" rule), and encoding.
#include "engine/core/utf8.h"

namespace Engine::Utf8 {

// Decodes, checks, repairs and encodes UTF-8. Validation, repair, decoding and counting all step
// through Next, so they split malformed input at the same places. Next needs pos < text.size() and
// consumes at least one byte per call, which is what ends the callers' loops. Append does the
// reverse for one code point, and ToValid joins the two by re-encoding what Next returns.
char32_t Next(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    int more = 0;
    char32_t cp = 0;
    // The range the next byte must fall in; only the first continuation byte has a narrower one.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07;
        // After F0, a second byte below 0x90 would encode a value under U+10000, which belongs in
        // three bytes.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        // A stray continuation byte, C0, C1 or anything from F5 up is a malformed piece of one
        // byte.
        return kReplacement;
    }
    for (; more > 0; --more) {
        if (pos >= text.size()) return kReplacement;
        const auto c = static_cast<unsigned char>(text[pos]);
        // The offending byte is not consumed, because it may start the next character: E2 82 41
        // gives U+FFFD and then "A".
        if (c < low || c > high) return kReplacement;
        low = 0x80;
        high = 0xBF;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
        ++pos;
    }
    return cp;
}

bool IsValid(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const char32_t cp = Next(text, pos);
        // A well-formed U+FFFD is three bytes; a replaced piece of three bytes cannot decode to it.
        if (cp == kReplacement && !(pos - start == 3 && b == 0xEF)) return false;
    }
    return true;
}

std::string ToValid(std::string_view bytes) {
    if (IsValid(bytes)) return std::string(bytes);
    std::string out;
    // U+FFFD takes three bytes, so replacing one stray byte grows the text by two; the slack
    // covers four of those before a reallocation.
    out.reserve(bytes.size() + 8);
    std::size_t pos = 0;
    while (pos < bytes.size()) Append(out, Next(bytes, pos));
    return out;
}

std::u32string Decode(std::string_view text) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) out.push_back(Next(text, pos));
    return out;
}

void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9: the top five bits go in the lead byte, the low six in the
        // continuation.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) Append(out, cp);
    return out;
}

std::size_t Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) Next(text, pos);
    return count;
}

bool IsWhiteSpace(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           cp == 0x180E || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

}  // namespace Engine::Utf8
