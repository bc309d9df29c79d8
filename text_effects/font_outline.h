// Outline, letter spacing, curve, shadow and gradients for UI texts: a mesh effect that grows every glyph
// quad by the outline width for the shader "UI/TextEffect/FontOutline" and hands it the glyph's own texture
// rectangle in uv1 and uv2.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/animation_curve.h"
#include "engine/ui/gradient.h"
#include "engine/ui/material.h"
#include "engine/ui/mesh_modifier.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace GameFramework {

// Each mesh build: the outline pass (and letter spacing) on the text's triangles, the curve, then a shadow
// copy drawn first (outlined with its own width, offset, coloured, uv3.x = -1) and the gradients. Degenerate
// geometry stays finite: a zero-length edge adds nothing to the texture coordinates, and a gradient over
// vertices that all lie at one height gives them its top colour.
class FontOutline : public Engine::BaseMeshEffect {
public:
    static constexpr const char* kFullTypeName = "GameFramework.FontOutline";
    static constexpr const char* OutlineShaderName = "UI/TextEffect/FontOutline";
    static constexpr const char* kTemplateMaterialError = "template_material 为空或不为目标shader材质";

    enum class Align { Left = 0, Center = 1, Right = 2 };

    Engine::Color OutlineColor{0, 0, 0, 1};
    float OutlineWidth = 3;   // 0 to 10 in the editor; scaled by the screen ratio
    bool UseSpacing = false;  // header "使用字体间距"
    float TextSpacing = 0;
    bool UseTextGradient = false;                  // header "【使用渐变】"
    Engine::Gradient TextGradient;                 // header "文字颜色"
    bool UseShadow = false;                        // header "【使用阴影】"
    bool ShadowAlphaStand = false;                 // header "使用独立透明度"
    bool UseShadowGradient = false;                // header "阴影文字过渡"
    Engine::Gradient ShadowGradient;               // header "阴影文字颜色"
    Engine::Color ShadowOutlineColor{1, 1, 1, 1};  // header "阴影描边颜色"
    Engine::Vector2 ShadowOutlineOffset{0, 0};     // header "阴影偏移"
    float ShadowOutlineWidth = 0;                  // header "阴影描边宽度", 0 to 8
    bool UseCurve = false;                         // header "【使用曲线】"

    // Writes the five shader parameters again and marks the whole graphic dirty.
    void Refresh();

    float ratio() const { return Ratio; }
    const Engine::AnimationCurve& curveValue() const { return curve; }
    Engine::AnimationCurve& curveValue() { return curve; }
    float curveMultiplierValue() const { return curveMultiplier; }
    void SetCurveMultiplier(float value) { curveMultiplier = value; }
    const std::shared_ptr<Engine::Material>& templateMaterial() const { return template_material; }
    void SetTemplateMaterial(std::shared_ptr<Engine::Material> material) {
        template_material = std::move(material);
    }
    bool canvasChannelsSet() const { return mFindRenderCanvas; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnRectTransformDimensionsChange() override;
    void OnDestroy() override;
    void ModifyMesh(Engine::VertexHelper& vh) override;

    // The pieces of the mesh build, for the game's code and tests.
    void _ProcessVertices(std::vector<Engine::UIVertex>& lVerts, float outlineWidth);
    static Engine::UIVertex _SetNewPosAndUV(Engine::UIVertex pVertex, float pOutLineWidth,
                                            Engine::Vector2 pPosCenter, Engine::Vector2 pTriangleX,
                                            Engine::Vector2 pTriangleY, Engine::Vector2 pUVX,
                                            Engine::Vector2 pUVY, Engine::Vector2 pUVOriginMin,
                                            Engine::Vector2 pUVOriginMax);
    void ApplayShadow(std::vector<Engine::UIVertex>& verts, Engine::Color32 color) const;
    static void ApplyGradient(std::vector<Engine::UIVertex>& verts, const Engine::Gradient& gradient);
    static float _Min(float a, float b, float c);
    static float _Max(float a, float b, float c);
    static Engine::Vector2 _Min(Engine::Vector2 a, Engine::Vector2 b, Engine::Vector2 c);
    static Engine::Vector2 _Max(Engine::Vector2 a, Engine::Vector2 b, Engine::Vector2 c);

    static void Register();

private:
    void SetShaderParams();
    void SetShaderChannels();
    void AdaptCurve();
    void ProcessVertices(Engine::UIVertex* verts, std::size_t count, float outlineWidth);
    // OutlineWidth × Ratio, with a width that is no finite number bounded (see FiniteWidth).
    float TextOutlineWidth() const;
    void ApplySpacing(Engine::UIVertex* verts, std::size_t count);
    void ApplyShadow(Engine::UIVertex* verts, std::size_t count, Engine::Color32 color) const;
    static void ApplyGradient(Engine::UIVertex* verts, std::size_t count, const Engine::Gradient& gradient);

    Engine::Ref<Engine::Text> text;
    float Ratio = 1;
    Engine::AnimationCurve curve = Engine::AnimationCurve::Linear(0, 0, 1, 200);
    float curveMultiplier = 1;
    Engine::Ref<Engine::RectTransform> rectTransform_;
    std::shared_ptr<Engine::Material> template_material;  // header "模板材质"
    bool mFindRenderCanvas = false;
    std::vector<Engine::UIVertex> textVerts_;  // the shadow's vertices (when on), then the text's
    std::vector<float> bend_;
};

}  // namespace GameFramework
