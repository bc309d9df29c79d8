// The registry of component and transform types by name, and field application from JSON.
#include "engine/core/component_registry.h"

#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/transform.h"

namespace Engine {
namespace {
// Maps type names to factories and C++ types to field setters, so that objects can be built and
// filled from JSON. Registration calls fill one shared Registry; Create and CreateObject look up
// factories in it, and ApplyFields walks a component's table and those of its declared bases. A
// second copy, the baseline, is taken at the first reset and restored at each reset, which drops
// types registered in between. Code reaches the registry through R(), which installs the built-ins
// first; Storage() is for replacing or swapping the whole content.
struct FieldTable {
    std::vector<std::pair<std::string, ComponentRegistry::Setter>> fields;
    std::vector<std::type_index> bases;
};
struct Registry {
    std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
    std::map<std::string, ComponentRegistry::ObjectFactory, std::less<>> objectFactories;
    std::unordered_map<std::type_index, std::string> names;
    std::unordered_map<std::type_index, FieldTable> tables;
    std::unordered_map<std::type_index, detail::EnumNames> enums;
};

Registry& Storage() {
    static Registry registry;
    return registry;
}

void InstallBuiltins() {
    ComponentRegistry::RegisterTransform<Transform>("Transform")
        .Field("localPosition", &Transform::localPosition)
        .Field("localScale", &Transform::localScale)
        .Field("localEulerAngles", &Transform::localEulerAngles);
}

Registry& R() {
    // Built-ins go in on first use rather than by a static constant, so the linker never drops them.
    static bool installing = false;
    // The flag is set before installing because registering Transform calls R() again through
    // AddObjectFactory; that inner call must go straight to Storage() instead of recursing.
    if (!installing) {
        installing = true;
        InstallBuiltins();
    }
    return Storage();
}

// Whatever was registered before the first reset (static initialisation) is the set every reset restores.
std::optional<Registry>& Baseline() {
    static std::optional<Registry> baseline;
    return baseline;
}
std::vector<void (*)()>& Installers() {
    static std::vector<void (*)()> installers;
    return installers;
}

const bool kReset = Statics::OnReset(
    [] {
        // Reading through R() puts the built-ins into the baseline even if nothing has used the
        // registry yet.
        if (!Baseline()) Baseline() = R();
        Storage() = *Baseline();
    },
    Statics::Layer::Engine);

// Searches the type's own fields, then its bases depth first, so a redeclared field hides the
// base's. The pointer leads into the table and holds only while that table is unchanged.
const ComponentRegistry::Setter* FindSetter(std::type_index type, const std::string& name, int depth = 0) {
    if (depth > 32) return nullptr;  // a cycle of Base<> declarations
    auto it = R().tables.find(type);
    if (it == R().tables.end()) return nullptr;
    for (auto& [field, setter] : it->second.fields)
        if (field == name) return &setter;
    for (auto base : it->second.bases)
        if (auto* s = FindSetter(base, name, depth + 1)) return s;
    return nullptr;
}

// Base fields first, then the type's own, each in declaration order; a name declared twice is applied once.
void CollectFields(std::type_index type, std::vector<std::pair<std::string, ComponentRegistry::Setter>>& out,
                   int depth = 0) {
    if (depth > 32) return;
    auto it = R().tables.find(type);
    if (it == R().tables.end()) return;
    for (auto base : it->second.bases) CollectFields(base, out, depth + 1);
    for (auto& [field, setter] : it->second.fields) {
        bool seen = false;
        // A redeclared field keeps its base position but takes the new setter: with base fields a,
        // b and derived fields b, c the result is a, b, c, where b uses the derived setter.
        for (auto& [name, s] : out)
            if (name == field) {
                s = setter;  // the derived declaration wins
                seen = true;
            }
        if (!seen) out.emplace_back(field, setter);
    }
}
}  // namespace

void ComponentRegistry::AddBuiltins(void (*install)()) {
    auto& installers = Installers();
    for (auto* known : installers)
        if (known == install) return;
    // Recorded before it runs, so a nested call with the same installer returns early.
    installers.push_back(install);
    R();
    install();
    // Added after the baseline was taken: the baseline gains the set too, so resets keep it.
    if (auto& baseline = Baseline()) {
        // The registration functions write to whatever Storage() holds, so the baseline is swapped
        // in for a second run of the installer and then swapped back. Types registered since the
        // last reset thus stay out of the baseline.
        std::swap(Storage(), *baseline);
        install();
        std::swap(Storage(), *baseline);
    }
}

void ComponentRegistry::AddFactory(std::string name, std::type_index type, Factory factory) {
    auto& r = R();
    // emplace keeps the first name given to a type, which NameOf reports, while the factory
    // assignment below lets the latest registration of a name win. The name is copied here because
    // it is moved from afterwards.
    r.names.emplace(type, name);
    r.tables[type];
    r.factories[std::move(name)] = std::move(factory);
}

void ComponentRegistry::AddObjectFactory(std::string name, std::type_index type, ObjectFactory factory) {
    auto& r = R();
    r.names.emplace(type, name);
    r.tables[type];
    r.objectFactories[std::move(name)] = std::move(factory);
}

void ComponentRegistry::AddField(std::type_index type, std::string name, Setter setter) {
    // Declaring a name again replaces its setter in place, so the order in which fields are
    // applied does not change.
    auto& fields = R().tables[type].fields;
    for (auto& [existing, s] : fields)
        if (existing == name) {
            s = std::move(setter);
            return;
        }
    fields.emplace_back(std::move(name), std::move(setter));
}

void ComponentRegistry::AddBase(std::type_index type, std::type_index base) {
    auto& bases = R().tables[type].bases;
    for (auto b : bases)
        if (b == base) return;
    bases.push_back(base);
}

void ComponentRegistry::AddEnum(std::type_index type, detail::EnumNames names) {
    R().enums[type] = std::move(names);
}

// The pointer leads into the registry's map and a reset replaces that content, so use it at once
// and do not keep it.
const detail::EnumNames* detail::FindEnumNames(std::type_index type) {
    auto it = R().enums.find(type);
    return it != R().enums.end() ? &it->second : nullptr;
}

bool ComponentRegistry::IsRegistered(std::string_view typeName) {
    return R().factories.find(typeName) != R().factories.end();
}

std::shared_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
    auto it = R().factories.find(typeName);
    if (it == R().factories.end()) return nullptr;
    return it->second();
}

GameObject* ComponentRegistry::CreateObject(std::string_view transformType, std::string name,
                                            Transform* parent) {
    if (transformType.empty()) transformType = "Transform";
    auto it = R().objectFactories.find(transformType);
    if (it == R().objectFactories.end()) return nullptr;
    auto factory = it->second;  // the object's hooks might register types
    return factory(std::move(name), parent);
}

std::string ComponentRegistry::NameOf(const Component& component) {
    // typeid on a reference to a polymorphic object gives its dynamic type, so a derived component
    // is not reported under its base's name.
    auto it = R().names.find(typeid(component));
    return it != R().names.end() ? it->second : component.TypeName();
}

void ComponentRegistry::ApplyFields(Component& component, const nlohmann::json& fields,
                                    const FieldContext& context, std::string_view where) {
    // Null means that the data gives no fields and passes silently; any other value that is not an
    // object is logged.
    if (fields.is_null()) return;
    const std::string type = NameOf(component);
    if (!fields.is_object()) {
        Debug::LogError("ComponentRegistry: the fields of " + type + " on '" + std::string(where) +
                        "' are not an object; defaults kept");
        return;
    }
    // Copies: a setter may register types while it runs.
    std::vector<std::pair<std::string, Setter>> declared;
    // The lookup starts at the exact dynamic type; fields of a C++ base count only if Base<>
    // declared the link.
    CollectFields(typeid(component), declared);
    // Declaration order decides, not the order in the JSON: if a is declared before b, {"b": 1,
    // "a": 2} still sets a first.
    for (auto& [name, setter] : declared) {
        auto it = fields.find(name);
        if (it == fields.end()) continue;
        std::string error;
        bool ok = false;
        try {
            // An exception from a setter becomes that field's error text, and the remaining fields
            // are still applied.
            ok = setter(component, *it, context, error);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!ok)
            Debug::LogError("ComponentRegistry: bad value for field '" + name + "' of " + type + " on '" +
                            std::string(where) + "': " + error + "; default kept");
    }
    // A second pass over the data finds keys that no table declares, such as misspelt names, which
    // the loop above never visits.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (!FindSetter(typeid(component), it.key()))
            Debug::LogWarning("ComponentRegistry: " + type + " has no field '" + it.key() + "' (on '" +
                              std::string(where) + "'); ignored");
}

}  // namespace Engine
