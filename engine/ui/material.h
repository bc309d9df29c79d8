// Shaders by name and materials: a shader plus named float, colour and vector parameters and keywords.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/asset.h"
#include "engine/core/math.h"

namespace Engine {

class Shader : public Asset {
public:
    // One shader object per name for the whole process.
    static std::shared_ptr<Shader> Find(std::string_view name);
    explicit Shader(std::string name) { SetName(std::move(name)); }
};

class Material : public Asset {
public:
    explicit Material(std::shared_ptr<Shader> shader);
    explicit Material(std::string_view shaderName);
    // A copy: same shader, parameters, keywords and render queue; named like the source.
    Material(const Material& source);
    Material& operator=(const Material&) = delete;

    // The description packages carry (entry type "Material"):
    //   {"name": "FontOutlineMat", "shader": "UI/TextEffect/FontOutline", "renderQueue": 3000,
    //    "floats": {"_OutlineWidth": 3}, "colors": {"_OutlineColor": [0, 0, 0, 1]},
    //    "vectors": {"_OutlineOffset": [2, -2, 0, 0]}, "keywords": ["OUTLINE_ON"]}
    // Colours take the forms of colour fields ([r, g, b(, a)] in 0..1 or "#RRGGBB(AA)"). Every member but
    // "shader" is optional. Null and the reason in error for a bad description.
    static std::shared_ptr<Material> FromJson(const nlohmann::json& description,
                                              std::string* error = nullptr);
    static std::shared_ptr<Material> FromJsonText(std::string_view text, std::string* error = nullptr);

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    void SetShader(std::shared_ptr<Shader> shader);

    // A parameter that was never set reads as zero.
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInt(const std::string& name, int value) { SetFloat(name, static_cast<float>(value)); }
    int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    void SetColor(const std::string& name, Color value);
    Color GetColor(const std::string& name) const;
    void SetVector(const std::string& name, Vector4 value);
    Vector4 GetVector(const std::string& name) const;
    // Whether a parameter of that name has been set (of any kind).
    bool HasProperty(const std::string& name) const;

    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;
    std::vector<std::string> shaderKeywords() const;

    void CopyPropertiesFromMaterial(const Material& source);

    int renderQueue = -1;

private:
    std::shared_ptr<Shader> shader_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, Vector4> vectors_;
    std::set<std::string> keywords_;
};

}  // namespace Engine
