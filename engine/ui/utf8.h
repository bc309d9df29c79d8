// UTF-8 to code points and back; text positions in the UI count code points.
#pragma once
#include <string>
#include <string_view>

namespace Engine::Utf8 {

// A malformed byte sequence decodes to U+FFFD per bad byte.
std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view text);
void Append(std::string& out, char32_t cp);
// Number of code points, counted the way Decode splits them.
size_t Length(std::string_view text);
// White space as the regular-expression class \s knows it with Unicode properties (PCRE2's, which also
// counts U+180E).
bool IsWhiteSpace(char32_t cp);

}  // namespace Engine::Utf8
