// Language codes and the flag set of languages an app ships (the language module chooses among them).
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/flags.h"

namespace GameFramework {

enum class ELangType : std::int32_t {
    ZH_CN = 0,
    ZH_TW = 1,
    EN = 2,
    JA = 3,
    KO = 4,
    RU = 5,
    SP = 6,
    Fr = 7,
    Po = 8,
    Ge = 9,
    AR = 10,
    It = 11,
    Ma = 12,
    Vi = 13,
    In = 14,
    Th = 15,
    PL = 16,
    Tr = 17,
    Sv = 18,
    Ro = 19,
    Ni = 20,
};

// One bit per language: 1 shifted left by its ELangType value.
enum class LocalELangLibrary : std::int32_t {
    ZH_CN = 1 << 0,
    ZH_TW = 1 << 1,
    EN = 1 << 2,
    JA = 1 << 3,
    KO = 1 << 4,
    RU = 1 << 5,
    SP = 1 << 6,
    Fr = 1 << 7,
    Po = 1 << 8,
    Ge = 1 << 9,
    AR = 1 << 10,
    It = 1 << 11,
    Ma = 1 << 12,
    Vi = 1 << 13,
    In = 1 << 14,
    Th = 1 << 15,
    PL = 1 << 16,
    Tr = 1 << 17,
    Sv = 1 << 18,
    Ro = 1 << 19,
    Ni = 1 << 20,
};

HGAME_FLAG_OPERATORS(LocalELangLibrary)

inline constexpr int kLangTypeCount = 21;

// Whether value names a language (0 to 20).
constexpr bool IsLangTypeValue(int value) { return value >= 0 && value < kLangTypeCount; }
// The language's library flag; none (0) for a value outside the enumeration.
constexpr LocalELangLibrary LangFlag(ELangType lang) {
    const int value = static_cast<int>(lang);
    return static_cast<LocalELangLibrary>(IsLangTypeValue(value) ? 1 << value : 0);
}
constexpr bool HasLang(LocalELangLibrary library, LocalELangLibrary flag) {
    return static_cast<std::int32_t>(flag) != 0 && (library & flag) == flag;
}

// Member names as logs print them; a value outside the enumeration prints its number.
std::string ToString(ELangType lang);
// A flag's name; a combination's names joined by ", " in ascending value; "0" for none; the number when a
// bit has no name.
std::string ToString(LocalELangLibrary library);

}  // namespace GameFramework
