// UTF-8 to code points and back, the way the platform's decoder takes bytes: each malformed piece (the
// longest start of a well-formed sequence, or one stray byte) becomes U+FFFD. UI text positions count code
// points.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace Engine::Utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at pos, moving pos past it; a malformed piece gives kReplacement. pos < text.size().
char32_t Next(std::string_view text, std::size_t& pos);
std::u32string Decode(std::string_view text);
// Number of code points, counted the way Decode splits them.
std::size_t Length(std::string_view text);
bool IsValid(std::string_view text);
// The text itself when it is well-formed, else a copy with every malformed piece replaced.
std::string ToValid(std::string_view bytes);

std::string Encode(std::u32string_view text);
void Append(std::string& out, char32_t cp);

// White space as the regular-expression class \s knows it with Unicode properties (PCRE2's, which also
// counts U+180E).
bool IsWhiteSpace(char32_t cp);

}  // namespace Engine::Utf8
