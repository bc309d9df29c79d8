// Names and parsing of the video kinds.
#include "framework/sdk/vide_flag.h"

#include <charconv>

#include "engine/core/strings.h"

namespace VaroSDK {

// Turns a VideFlag into its member name, or into its decimal number when no member has that value,
// and turns text back into a flag. The parser compares the text with ToString's own output, so
// both directions share one spelling.
std::string ToString(VideFlag flag) {
    switch (flag) {
        case VideFlag::Flag1: return "Flag1";
        case VideFlag::Flag2: return "Flag2";
        case VideFlag::Flag3: return "Flag3";
    }
    return std::to_string(static_cast<int>(flag));
}

std::optional<VideFlag> ParseVideFlag(std::string_view text) {
    text = Engine::Trim(text);
    for (VideFlag f : {VideFlag::Flag1, VideFlag::Flag2, VideFlag::Flag3})
        if (text == ToString(f)) return f;
    // std::from_chars takes a leading minus but no plus, so one plus is removed by hand. "+1" then
    // reads as 1, while "+-1" is refused here because the remaining "-1" would parse.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return static_cast<VideFlag>(value);
}

}  // namespace VaroSDK
