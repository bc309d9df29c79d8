// Bytes taken as UTF-8 text the way the platform's decoder takes them: each malformed piece (the longest
// start of a well-formed sequence, or one stray byte) becomes U+FFFD.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace GameFramework::Utf8Text {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at pos, moving pos past it; a malformed piece gives kReplacement. pos < text.size().
char32_t Next(std::string_view text, std::size_t& pos);
bool IsValid(std::string_view text);
// The text itself when it is well-formed, else a copy with every malformed piece replaced.
std::string ToValid(std::string_view bytes);
void Append(std::string& out, char32_t cp);

}  // namespace GameFramework::Utf8Text
