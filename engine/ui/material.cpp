// Shaders and materials.
#include "engine/ui/material.h"

#include <nlohmann/json.hpp>

#include "engine/core/field_parser.h"
#include "engine/core/statics.h"

namespace Engine {
namespace {
// Keeps a registry of shaders by name and builds materials on top of it, in code or from JSON.
// Find creates a shader on first request and returns the same object afterwards, so materials
// naming the same shader share it. FromJson fills a new material through the ordinary setters and
// returns it only once every member has been accepted. The map lives inside a function so that it
// exists whenever static initialisation first asks for it.
std::map<std::string, std::shared_ptr<Shader>, std::less<>>& Shaders() {
    static std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
    return shaders;
}
// Clearing drops only the registry's references; a material keeps its shader alive, but a later
// Find of that name makes a different object.
const bool kReset = Statics::OnReset([] { Shaders().clear(); }, Statics::Layer::Engine);

template <class Map, class T>
T Read(const Map& map, const std::string& name, T fallback) {
    // Looks up with find rather than operator[], so reading a parameter never adds it and
    // HasProperty stays truthful.
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}
}  // namespace

// Never returns null and does not check that the name is known: an unfamiliar name just becomes a
// new entry. The map's transparent comparison allows the lookup without building a string.
std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    auto& shaders = Shaders();
    auto it = shaders.find(name);
    if (it != shaders.end()) return it->second;
    auto shader = std::make_shared<Shader>(std::string(name));
    shaders.emplace(std::string(name), shader);
    return shader;
}

namespace {
// Colour and vector values take no references, so no tree is needed to read them.
class NoTree final : public FieldContext {
public:
    GameObject* FindObject(std::string_view) const override { return nullptr; }
    std::shared_ptr<Asset> FindAsset(std::string_view, std::string_view) const override { return nullptr; }
};

// Returns null so that a caller can report and leave in one statement; error may be null when the
// caller does not want the reason.
std::shared_ptr<Material> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
}

// Reads {"name": value, ...} into set(name, value); false with the reason in error.
template <class V, class Set>
bool ReadGroup(const nlohmann::json& j, const char* key, std::string& error, Set set) {
    auto it = j.find(key);
    // An absent group is fine, but one that is present and null is an error, since null is not an
    // object.
    if (it == j.end()) return true;
    if (!it->is_object()) {
        error = std::string("material \"") + key + "\" must be an object";
        return false;
    }
    const NoTree none;
    for (auto member = it->begin(); member != it->end(); ++member) {
        V value{};
        std::string why;
        // Stops at the first bad member. Earlier members have already gone to set, which is
        // harmless because FromJson then discards the material.
        if (!FieldParser<V>::Parse(member.value(), value, none, why)) {
            error = std::string("material ") + key + " \"" + member.key() + "\": " + why;
            return false;
        }
        set(member.key(), value);
    }
    return true;
}
}  // namespace

// A failure at any step releases the half-filled material with the local pointer. The shader it
// named stays registered even so.
std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j, std::string* error) {
    if (!j.is_object()) return Fail(error, "a material description must be a JSON object");
    auto shader = j.find("shader");
    if (shader == j.end() || !shader->is_string()) return Fail(error, "a material needs a \"shader\" name");
    auto material = std::make_shared<Material>(shader->get<std::string>());
    if (auto name = j.find("name"); name != j.end()) {
        if (!name->is_string()) return Fail(error, "a material \"name\" must be a string");
        material->SetName(name->get<std::string>());
    }
    if (auto queue = j.find("renderQueue"); queue != j.end()) {
        // The range is tested on the wide type before narrowing: 4294967296 is refused here
        // instead of turning into 0 as an int. A number written as 3000.0 is refused too, as it is
        // not an integer.
        if (!queue->is_number_integer() || queue->get<long long>() < -1 || queue->get<long long>() > 5000)
            return Fail(error, "a material \"renderQueue\" must be an integer from -1 to 5000");
        material->renderQueue = queue->get<int>();
    }
    std::string why;
    // The || chain stops at the first group that fails, so why holds that group's reason.
    if (!ReadGroup<float>(j, "floats", why,
                          [&](const std::string& n, float v) { material->SetFloat(n, v); }) ||
        !ReadGroup<Color>(j, "colors", why,
                          [&](const std::string& n, Color v) { material->SetColor(n, v); }) ||
        !ReadGroup<Vector4>(j, "vectors", why,
                            [&](const std::string& n, Vector4 v) { material->SetVector(n, v); }))
        return Fail(error, why);
    if (auto keywords = j.find("keywords"); keywords != j.end()) {
        if (!keywords->is_array()) return Fail(error, "material \"keywords\" must be a list of names");
        for (const auto& k : *keywords) {
            if (!k.is_string()) return Fail(error, "material \"keywords\" must be a list of names");
            material->EnableKeyword(k.get<std::string>());
        }
    }
    return material;
}

std::shared_ptr<Material> Material::FromJsonText(std::string_view text, std::string* error) {
    // With exceptions turned off, the parser reports bad text as a discarded value, which the next
    // line tests.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return Fail(error, "a material description must be valid JSON");
    return FromJson(j, error);
}

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
    // Tests the member, as the parameter has been moved from. Together with SetShader ignoring
    // null, this keeps shader_ non-null for the material's whole life.
    if (!shader_) shader_ = Shader::Find("");
}

Material::Material(std::string_view shaderName) : Material(Shader::Find(shaderName)) {}

// A copy is a new asset, loaded even when its source was unloaded: the base is made afresh, not copied.
// NOLINTNEXTLINE(bugprone-copy-constructor-init)
Material::Material(const Material& source) : Asset(), shader_(source.shader_) {
    SetName(source.name());
    CopyPropertiesFromMaterial(source);
    // Copied on its own because CopyPropertiesFromMaterial leaves the render queue, name and
    // shader alone.
    renderQueue = source.renderQueue;
}

// Parameters and keywords survive a change of shader.
void Material::SetShader(std::shared_ptr<Shader> shader) {
    if (shader) shader_ = std::move(shader);
}

// Each kind has its own map, so one name can hold a float, a colour and a vector at once without
// them overwriting each other.
void Material::SetFloat(const std::string& name, float value) { floats_[name] = value; }
float Material::GetFloat(const std::string& name) const { return Read(floats_, name, 0.f); }
void Material::SetColor(const std::string& name, Color value) { colors_[name] = value; }
Color Material::GetColor(const std::string& name) const { return Read(colors_, name, Color{0, 0, 0, 0}); }
void Material::SetVector(const std::string& name, Vector4 value) { vectors_[name] = value; }
Vector4 Material::GetVector(const std::string& name) const { return Read(vectors_, name, Vector4{}); }

// Tells a parameter set to zero from one never set, which the getters cannot do.
bool Material::HasProperty(const std::string& name) const {
    return floats_.count(name) || colors_.count(name) || vectors_.count(name);
}

void Material::EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
void Material::DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
bool Material::IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) > 0; }
// The names come out sorted and without duplicates, not in the order they were enabled.
std::vector<std::string> Material::shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

// Replaces rather than merges: parameters and keywords that only this material had are gone
// afterwards.
void Material::CopyPropertiesFromMaterial(const Material& source) {
    floats_ = source.floats_;
    colors_ = source.colors_;
    vectors_ = source.vectors_;
    keywords_ = source.keywords_;
}

}  // namespace Engine
