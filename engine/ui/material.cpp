// Shaders and materials.
#include "engine/ui/material.h"

#include "engine/core/statics.h"

namespace Engine {
namespace {
std::map<std::string, std::shared_ptr<Shader>, std::less<>>& Shaders() {
    static std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
    return shaders;
}
const bool kReset = Statics::OnReset([] { Shaders().clear(); }, Statics::Layer::Engine);

template <class Map, class T>
T Read(const Map& map, const std::string& name, T fallback) {
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}
}  // namespace

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    auto& shaders = Shaders();
    auto it = shaders.find(name);
    if (it != shaders.end()) return it->second;
    auto shader = std::make_shared<Shader>(std::string(name));
    shaders.emplace(std::string(name), shader);
    return shader;
}

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
    if (!shader_) shader_ = Shader::Find("");
}

Material::Material(std::string_view shaderName) : Material(Shader::Find(shaderName)) {}

Material::Material(const Material& source) : Asset(), shader_(source.shader_) {
    SetName(source.name());
    CopyPropertiesFromMaterial(source);
    renderQueue = source.renderQueue;
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
    if (shader) shader_ = std::move(shader);
}

void Material::SetFloat(const std::string& name, float value) { floats_[name] = value; }
float Material::GetFloat(const std::string& name) const { return Read(floats_, name, 0.f); }
void Material::SetColor(const std::string& name, Color value) { colors_[name] = value; }
Color Material::GetColor(const std::string& name) const { return Read(colors_, name, Color{0, 0, 0, 0}); }
void Material::SetVector(const std::string& name, Vector4 value) { vectors_[name] = value; }
Vector4 Material::GetVector(const std::string& name) const { return Read(vectors_, name, Vector4{}); }

bool Material::HasProperty(const std::string& name) const {
    return floats_.count(name) || colors_.count(name) || vectors_.count(name);
}

void Material::EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
void Material::DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
bool Material::IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) > 0; }
std::vector<std::string> Material::shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

void Material::CopyPropertiesFromMaterial(const Material& source) {
    floats_ = source.floats_;
    colors_ = source.colors_;
    vectors_ = source.vectors_;
    keywords_ = source.keywords_;
}

}  // namespace Engine
