// Components and transforms created from data by type name, with their serialized fields set from JSON.
//
// Types registered during static initialisation (namespace-scope registration constants, the engine's own
// built-ins) and the sets added through AddBuiltins form the built-in set and survive Statics resets; types
// registered otherwise later (a test, a loaded code module) are dropped by a reset.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "engine/core/component.h"
#include "engine/core/field_parser.h"
#include "engine/core/game_object.h"

namespace Engine {

class ComponentRegistry {
public:
    // Sets one field from its JSON value; false with a reason in error keeps the field's current value.
    using Setter = std::function<bool(Component&, const nlohmann::json&, const FieldContext&, std::string&)>;
    using Factory = std::function<std::shared_ptr<Component>()>;
    using ObjectFactory = std::function<GameObject*(std::string name, Transform* parent)>;

    // Declares the serialized fields of T, in the order they are applied (base types' fields first).
    template <class T>
    class Fields {
    public:
        // A data member of T (or of a base of T).
        template <class V, class C>
        Fields& Field(std::string name, V C::*member) {
            static_assert(std::is_base_of_v<C, T>);
            return Custom(std::move(name), [member](T& target, const nlohmann::json& value,
                                                    const FieldContext& context, std::string& error) {
                V parsed{};
                if (!FieldParser<V>::Parse(value, parsed, context, error)) return false;
                target.*member = std::move(parsed);
                return true;
            });
        }
        // A setter member function (for values whose change must be noticed, such as a dirty flag).
        template <class V, class C>
        Fields& Property(std::string name, void (C::*setter)(V)) {
            static_assert(std::is_base_of_v<C, T>);
            using Value = std::remove_cvref_t<V>;
            return Custom(std::move(name), [setter](T& target, const nlohmann::json& value,
                                                    const FieldContext& context, std::string& error) {
                Value parsed{};
                if (!FieldParser<Value>::Parse(value, parsed, context, error)) return false;
                (target.*setter)(std::move(parsed));
                return true;
            });
        }
        // Any other way of reading the value.
        Fields& Custom(
            std::string name,
            std::function<bool(T&, const nlohmann::json&, const FieldContext&, std::string&)> set) {
            AddField(typeid(T), std::move(name),
                     [set = std::move(set)](Component& c, const nlohmann::json& value,
                                            const FieldContext& context, std::string& error) {
                         auto* target = dynamic_cast<T*>(&c);
                         if (!target) return detail::Fail(error, "component of another type");
                         return set(*target, value, context, error);
                     });
            return *this;
        }
        // T also takes the fields declared for its base B.
        template <class B>
        Fields& Base() {
            static_assert(std::is_base_of_v<B, T>);
            AddBase(typeid(T), typeid(B));
            return *this;
        }
    };

    // A component type that data names by typeName; one type may be registered under several names.
    template <class T>
    static Fields<T> Register(std::string typeName) {
        static_assert(std::is_base_of_v<Component, T> && !std::is_base_of_v<Transform, T>);
        AddFactory(std::move(typeName), typeid(T),
                   [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); });
        return {};
    }
    // A transform type (plain or rect) that an object's "transform" names.
    template <class T>
    static Fields<T> RegisterTransform(std::string typeName) {
        static_assert(std::is_base_of_v<Transform, T>);
        AddObjectFactory(std::move(typeName), typeid(T), [](std::string name, Transform* parent) {
            return GameObject::Create<T>(std::move(name), parent);
        });
        return {};
    }
    // Fields of a type that data never names itself (an abstract base).
    template <class T>
    static Fields<T> Describe() {
        return {};
    }

    // Member names of an enum type, so data may name members ("Sliced") as well as give their numbers; an
    // enum with names takes only its members' values (for flags: any combination of their bits, or a list).
    template <class E>
    static void RegisterEnum(std::initializer_list<std::pair<std::string_view, E>> members,
                             bool flags = false) {
        static_assert(std::is_enum_v<E>);
        detail::EnumNames names;
        names.flags = flags;
        for (const auto& [name, value] : members)
            names.members.emplace_back(std::string(name), static_cast<std::int64_t>(value));
        AddEnum(typeid(E), std::move(names));
    }

    // Runs a higher layer's registration of its own types once per process and keeps them in the built-in
    // set; the same installer again does nothing.
    static void AddBuiltins(void (*install)());

    static bool IsRegistered(std::string_view typeName);
    // A new component of that type name, or null (unknown name).
    static std::shared_ptr<Component> Create(std::string_view typeName);
    // A new object whose transform has that type name ("" or "Transform": the plain one), or null (unknown).
    static GameObject* CreateObject(std::string_view transformType, std::string name, Transform* parent);
    // The name the type was first registered under, or its compiler name.
    static std::string NameOf(const Component& component);

    // Applies fields (a JSON object of name -> value) to the component. Unknown names log a warning; bad
    // values log an error and keep the field's value; where says which object it is for the log.
    static void ApplyFields(Component& component, const nlohmann::json& fields, const FieldContext& context,
                            std::string_view where);

private:
    static void AddFactory(std::string name, std::type_index type, Factory factory);
    static void AddObjectFactory(std::string name, std::type_index type, ObjectFactory factory);
    static void AddField(std::type_index type, std::string name, Setter setter);
    static void AddBase(std::type_index type, std::type_index base);
    static void AddEnum(std::type_index type, detail::EnumNames names);
};

}  // namespace Engine
