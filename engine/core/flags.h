// Bitwise operators for an enum class whose members are flags, declared in the enum's own namespace.
#pragma once
#include <type_traits>

// E names a type, which cannot be parenthesised where it is declared or returned.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define HGAME_FLAG_OPERATORS(E)                                       \
    constexpr E operator|(E a, E b) {                                 \
        using U = std::underlying_type_t<E>;                          \
        return static_cast<E>(static_cast<U>(a) | static_cast<U>(b)); \
    }                                                                 \
    constexpr E operator&(E a, E b) {                                 \
        using U = std::underlying_type_t<E>;                          \
        return static_cast<E>(static_cast<U>(a) & static_cast<U>(b)); \
    }                                                                 \
    constexpr E& operator|=(E& a, E b) { return a = a | b; }
// NOLINTEND(bugprone-macro-parentheses)
