// The kind of rewarded video; its number goes to the host and comes back in the video result.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace VaroSDK {

enum class VideFlag { Flag1 = 0, Flag2 = 1, Flag3 = 2 };

std::string ToString(VideFlag flag);
// By member name ("Flag2") or by number ("1", white space and one sign allowed; a number that names no
// member is kept as it is); nothing for any other text.
std::optional<VideFlag> ParseVideFlag(std::string_view text);

}  // namespace VaroSDK
