// The names of field parsing without the parsers (engine/core/field_parser.h) and without the whole JSON
// library, for headers that only declare a parser of their own type or take a context.
#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace Engine {

class Asset;
class GameObject;

// What a field value may point at while a tree is being built.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    // An object of the tree being built by its path ("" is the top of a prefab; see ObjectTree), or null.
    virtual GameObject* FindObject(std::string_view path) const = 0;
    // An asset by entry name (subName picks a sub-asset, e.g. one sprite of an atlas), or null.
    virtual std::shared_ptr<Asset> FindAsset(std::string_view name, std::string_view subName) const = 0;
};

// Parse(value, out, context, error) fills out and returns true, or says why in error and returns false.
template <class V, class Enable = void>
struct FieldParser;

}  // namespace Engine
