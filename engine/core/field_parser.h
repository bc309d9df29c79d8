// Parsing of serialized component field values from JSON: plain values, colours, vectors, arrays, maps,
// references to objects of the same tree and to assets. Other engine parts specialise FieldParser for theirs.
#pragma once
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/field_parser_fwd.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace Engine {

namespace detail {
inline bool Fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}
template <class V>
bool ParseValue(const nlohmann::json& value, V& out, const FieldContext& context, std::string& error) {
    return FieldParser<V>::Parse(value, out, context, error);
}
// Numbers of an array or of named members of an object, as in [1, 2] or {"x": 1, "y": 2}.
bool ParseFloats(const nlohmann::json& value, float* out, std::size_t minCount, std::size_t maxCount,
                 const char* const* names, std::string& error);
bool ParseHexColor(std::string_view text, Color32& out);
// A JSON number as a finite float; false for other values and for numbers beyond float's range.
bool ToFloat(const nlohmann::json& value, float& out);

// The member names that ComponentRegistry::RegisterEnum declared for an enum type.
struct EnumNames {
    std::vector<std::pair<std::string, std::int64_t>> members;
    // A set of bit flags: any combination of the members' bits is a value, and a list of names ORs them.
    bool flags = false;
};
// The names declared for the type, or null (such an enum takes numbers only).
const EnumNames* FindEnumNames(std::type_index type);
// A member's name or value (for flags: also a combination of bits, or a list of names and values).
bool ParseEnumValue(const nlohmann::json& value, const EnumNames& names, std::int64_t& out,
                    std::string& error);
}  // namespace detail

template <>
struct FieldParser<std::string> {
    static bool Parse(const nlohmann::json& v, std::string& out, const FieldContext&, std::string& error) {
        if (!v.is_string()) return detail::Fail(error, "expected a string");
        out = v.get<std::string>();
        return true;
    }
};

template <>
struct FieldParser<bool> {
    static bool Parse(const nlohmann::json& v, bool& out, const FieldContext&, std::string& error) {
        if (!v.is_boolean()) return detail::Fail(error, "expected true or false");
        out = v.get<bool>();
        return true;
    }
};

// Infinite numbers and numbers beyond the type's range are refused rather than turned into infinities.
template <class V>
struct FieldParser<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static bool Parse(const nlohmann::json& v, V& out, const FieldContext&, std::string& error) {
        if (!v.is_number()) return detail::Fail(error, "expected a number");
        const double d = v.get<double>();
        if (!(d >= -static_cast<double>(std::numeric_limits<V>::max()) &&
              d <= static_cast<double>(std::numeric_limits<V>::max())))
            return detail::Fail(error, "number out of range");
        out = static_cast<V>(d);
        return true;
    }
};

template <class V>
struct FieldParser<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static bool Parse(const nlohmann::json& v, V& out, const FieldContext&, std::string& error) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<V>::max()))
                return detail::Fail(error, "integer out of range");
            out = static_cast<V>(u);
            return true;
        }
        if (v.is_number_integer()) {
            const auto i = v.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<V>) {
                if (i < 0) return detail::Fail(error, "integer out of range");
                if (static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<V>::max()))
                    return detail::Fail(error, "integer out of range");
            } else {
                if (i < static_cast<std::int64_t>(std::numeric_limits<V>::min()) ||
                    i > static_cast<std::int64_t>(std::numeric_limits<V>::max()))
                    return detail::Fail(error, "integer out of range");
            }
            out = static_cast<V>(i);
            return true;
        }
        return detail::Fail(error, "expected an integer");
    }
};

// Enums are stored as their numeric value; an enum with registered names also takes a member's name, and
// then only its members' values (see ComponentRegistry::RegisterEnum).
template <class V>
struct FieldParser<V, std::enable_if_t<std::is_enum_v<V>>> {
    static bool Parse(const nlohmann::json& v, V& out, const FieldContext& context, std::string& error) {
        if (const auto* names = detail::FindEnumNames(typeid(V))) {
            std::int64_t member = 0;
            if (!detail::ParseEnumValue(v, *names, member, error)) return false;
            out = static_cast<V>(member);  // a member's value or a combination of flag members
            return true;
        }
        std::underlying_type_t<V> raw{};
        if (!FieldParser<std::underlying_type_t<V>>::Parse(v, raw, context, error)) return false;
        out = static_cast<V>(raw);
        return true;
    }
};

template <>
struct FieldParser<Vector2> {
    static bool Parse(const nlohmann::json& v, Vector2& out, const FieldContext&, std::string& error) {
        static const char* const names[] = {"x", "y"};
        float f[4] = {};
        if (!detail::ParseFloats(v, f, 2, 2, names, error)) return false;
        out = {f[0], f[1]};
        return true;
    }
};
template <>
struct FieldParser<Vector3> {
    static bool Parse(const nlohmann::json& v, Vector3& out, const FieldContext&, std::string& error) {
        static const char* const names[] = {"x", "y", "z"};
        float f[4] = {};
        if (!detail::ParseFloats(v, f, 3, 3, names, error)) return false;
        out = {f[0], f[1], f[2]};
        return true;
    }
};
template <>
struct FieldParser<Vector4> {
    static bool Parse(const nlohmann::json& v, Vector4& out, const FieldContext&, std::string& error) {
        static const char* const names[] = {"x", "y", "z", "w"};
        float f[4] = {};
        if (!detail::ParseFloats(v, f, 4, 4, names, error)) return false;
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
};
template <>
struct FieldParser<Rect> {
    static bool Parse(const nlohmann::json& v, Rect& out, const FieldContext&, std::string& error) {
        static const char* const names[] = {"x", "y", "width", "height"};
        float f[4] = {};
        if (!detail::ParseFloats(v, f, 4, 4, names, error)) return false;
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
};

// [r, g, b], [r, g, b, a] (0..1), {"r":..,"g":..,"b":..,"a":..} or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldParser<Color> {
    static bool Parse(const nlohmann::json& v, Color& out, const FieldContext&, std::string& error);
};
// [r, g, b(, a)] (0..255) or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldParser<Color32> {
    static bool Parse(const nlohmann::json& v, Color32& out, const FieldContext&, std::string& error);
};

template <class E>
struct FieldParser<std::vector<E>> {
    static bool Parse(const nlohmann::json& v, std::vector<E>& out, const FieldContext& context,
                      std::string& error) {
        if (!v.is_array()) return detail::Fail(error, "expected an array");
        std::vector<E> items;
        items.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            E item{};
            if (!detail::ParseValue(v[i], item, context, error)) {
                error = "element " + std::to_string(i) + ": " + error;
                return false;
            }
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    }
};

// A JSON object; keys are the text keys, or decimal numbers for integer and enum keys.
template <class K, class E>
struct FieldParser<std::map<K, E>> {
    static bool Parse(const nlohmann::json& v, std::map<K, E>& out, const FieldContext& context,
                      std::string& error) {
        if (!v.is_object()) return detail::Fail(error, "expected an object");
        std::map<K, E> items;
        for (auto it = v.begin(); it != v.end(); ++it) {
            K key{};
            if (!ParseKey(it.key(), key)) return detail::Fail(error, "bad key \"" + it.key() + "\"");
            E item{};
            if (!detail::ParseValue(it.value(), item, context, error)) {
                error = "key \"" + it.key() + "\": " + error;
                return false;
            }
            items.emplace(std::move(key), std::move(item));
        }
        out = std::move(items);
        return true;
    }
    static bool ParseKey(const std::string& text, K& key) {
        if constexpr (std::is_same_v<K, std::string>) {
            key = text;
            return true;
        } else if constexpr (std::is_enum_v<K> || std::is_integral_v<K>) {
            using Raw = std::conditional_t<std::is_enum_v<K>, std::underlying_type<K>, std::type_identity<K>>;
            typename Raw::type raw{};
            const char* end = text.data() + text.size();
            auto [ptr, ec] = std::from_chars(text.data(), end, raw);
            if (ec != std::errc{} || ptr != end || text.empty()) return false;
            key = static_cast<K>(raw);
            return true;
        } else {
            static_assert(sizeof(K) == 0, "map keys must be strings, integers or enums");
        }
    }
};

// An object of the same tree by path; null clears it. A component type takes that object's first one.
template <class T>
struct FieldParser<Ref<T>> {
    static bool Parse(const nlohmann::json& v, Ref<T>& out, const FieldContext& context, std::string& error) {
        if (v.is_null()) {
            out = nullptr;
            return true;
        }
        if (!v.is_string()) return detail::Fail(error, "expected an object path or null");
        const auto path = v.get<std::string>();
        GameObject* go = context.FindObject(path);
        if (!go) return detail::Fail(error, "no object at path \"" + path + "\"");
        if constexpr (std::is_same_v<T, GameObject>) {
            out = go;
        } else {
            T* component = go->GetComponent<T>();
            if (!component) return detail::Fail(error, "object \"" + path + "\" has no such component");
            out = component;
        }
        return true;
    }
};

namespace detail {
// An asset by entry name or {"asset": name, "sub": subAssetName}; null clears it.
template <class A>
bool ParseAssetReference(const nlohmann::json& v, std::shared_ptr<A>& out, const FieldContext& context,
                         std::string& error) {
    if (v.is_null()) {
        out = nullptr;
        return true;
    }
    std::string name, sub;
    if (v.is_string()) {
        name = v.get<std::string>();
    } else if (v.is_object() && v.contains("asset") && v["asset"].is_string()) {
        name = v["asset"].get<std::string>();
        if (v.contains("sub")) {
            if (!v["sub"].is_string()) return Fail(error, "\"sub\" must be a string");
            sub = v["sub"].get<std::string>();
        }
    } else {
        return Fail(error, "expected an asset name, {\"asset\": name, \"sub\": name} or null");
    }
    auto asset = std::dynamic_pointer_cast<A>(context.FindAsset(name, sub));
    if (!asset) return Fail(error, "no asset \"" + name + (sub.empty() ? "" : "/" + sub) + "\" of that type");
    out = std::move(asset);
    return true;
}
}  // namespace detail

// An asset by entry name ("Loading/logos_mm") or {"asset": name, "sub": subAssetName}; null clears it. Some
// asset types take more forms (a sprite: engine/ui/ui_field_parsers.h).
template <class A>
struct FieldParser<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static bool Parse(const nlohmann::json& v, std::shared_ptr<A>& out, const FieldContext& context,
                      std::string& error) {
        return detail::ParseAssetReference(v, out, context, error);
    }
};

}  // namespace Engine
