// A class's full name (namespace and class name) as keys and messages show it, declared once per class.
#pragma once
#include <concepts>
#include <string_view>

namespace GameFramework {

// Declares the full name of Class; a class derived from it must declare its own, or it has none.
#define HGAME_FULL_TYPE_NAME(Class, FullName)              \
    static constexpr const char* kFullTypeName = FullName; \
    using FullTypeNameClass = Class;

// True only for a class that declared its own full name (an inherited declaration does not count).
template <class T>
concept HasFullTypeName = requires {
    { T::kFullTypeName } -> std::convertible_to<const char*>;
    typename T::FullTypeNameClass;
}
&&std::same_as<typename T::FullTypeNameClass, T>;

template <HasFullTypeName T>
constexpr std::string_view FullTypeNameOf() {
    return T::kFullTypeName;
}

}  // namespace GameFramework
