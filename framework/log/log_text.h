// How a logged value is written: bools "True"/"False", floats shortest round-trip, enums by name, absent
// "null".
#pragma once
#include <charconv>
#include <concepts>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace GameFramework {

// Turns one value of nearly any type into log text, choosing the form at compile time.
// AppendLogText is the single dispatcher: it calls itself for what an optional, shared pointer or
// plain pointer holds, so nested values follow the same rules. The helpers here only classify
// types or write numbers, and text is appended to the caller's string.
inline void AppendFloat(std::string& out, double value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}
// Kept apart from the double overload: widened to double, 0.1f would print as 0.10000000149011612
// instead of 0.1.
inline void AppendFloat(std::string& out, float value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

template <class T>
concept HasMemberToString = requires(const T& v) {
    { v.ToString() } -> std::convertible_to<std::string>;
};
// For a type from another namespace, ToString is found by argument-dependent lookup, so it belongs
// in that type's own namespace.
template <class T>
concept HasFreeToString = requires(const T& v) {
    { ToString(v) } -> std::convertible_to<std::string>;
};

template <class T>
void AppendLogText(std::string& out, const T& value);

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
}  // namespace detail

template <class T>
void AppendLogText(std::string& out, const T& value) {
    using V = std::remove_cvref_t<T>;
    // The order of the branches matters: bool and char are integral types too, and further down
    // would print as 1 or 65 instead of True or A.
    if constexpr (std::is_same_v<V, bool>) {
        out += value ? "True" : "False";
    } else if constexpr (std::is_same_v<V, std::nullptr_t>) {
        out += "null";
    } else if constexpr (std::is_same_v<V, char>) {
        out.push_back(value);
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        if constexpr (std::is_pointer_v<V>) {
            // Must come before the string_view is built, which would read through the null
            // pointer.
            if (!value) {
                out += "null";
                return;
            }
        }
        out += std::string_view(value);
    } else if constexpr (detail::IsOptional<V>::value || detail::IsSharedPtr<V>::value) {
        if (value)
            AppendLogText(out, *value);
        else
            out += "null";
    } else if constexpr (std::is_floating_point_v<V>) {
        AppendFloat(out, value);
    } else if constexpr (std::is_integral_v<V>) {
        out += std::to_string(value);
    } else if constexpr (HasMemberToString<V>) {
        out += value.ToString();
    } else if constexpr (HasFreeToString<V>) {
        out += ToString(value);
    } else if constexpr (std::is_enum_v<V>) {
        // Reached only by enums without a ToString; they print their underlying number.
        out += std::to_string(static_cast<std::underlying_type_t<V>>(value));
    } else if constexpr (std::is_base_of_v<std::exception, V>) {
        out += value.what();
    } else if constexpr (std::is_pointer_v<V>) {
        // Other pointers are followed and print the value they point to, not the address.
        if (!value)
            out += "null";
        else
            AppendLogText(out, *value);
    } else {
        // The condition depends on V, so it stops the build only when an unsupported type is
        // really logged.
        static_assert(sizeof(V) == 0, "no log text for this type: give it a ToString");
    }
}

template <class T>
std::string LogText(const T& value) {
    std::string out;
    AppendLogText(out, value);
    return out;
}

}  // namespace GameFramework
