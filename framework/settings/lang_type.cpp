// Names of the language codes and library flags, as log lines print them.
#include "framework/settings/lang_type.h"

#include <array>

namespace GameFramework {

namespace {
// Turns languages and flag sets into text through one table, whose position is both the ELangType
// value and the bit number in LocalELangLibrary, so its order must follow the enumeration.
constexpr std::array<const char*, kLangTypeCount> kNames = {
    "ZH_CN", "ZH_TW", "EN", "JA", "KO", "RU", "SP", "Fr", "Po", "Ge", "AR",
    "It",    "Ma",    "Vi", "In", "Th", "PL", "Tr", "Sv", "Ro", "Ni",
};
}  // namespace

std::string ToString(ELangType lang) {
    const int value = static_cast<int>(lang);
    return IsLangTypeValue(value) ? kNames[static_cast<std::size_t>(value)] : std::to_string(value);
}

std::string ToString(LocalELangLibrary library) {
    const auto bits = static_cast<std::uint32_t>(library);
    if (bits == 0) return "0";
    // A set bit at position 21 or above has no name, so the whole set prints as one number, even
    // when named bits are set too.
    if (bits >> kLangTypeCount) return std::to_string(static_cast<std::int32_t>(library));
    std::string out;
    // Bits 0 and 2 set (value 5) give "ZH_CN, EN".
    for (int i = 0; i < kLangTypeCount; ++i) {
        if (!(bits & (1u << i))) continue;
        if (!out.empty()) out += ", ";
        out += kNames[static_cast<std::size_t>(i)];
    }
    return out;
}

}  // namespace GameFramework
