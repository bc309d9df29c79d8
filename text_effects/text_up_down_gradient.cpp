// The three-stop vertical gradient.
#include "text_effects/text_up_down_gradient.h"

#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/ui/ui_math.h"

namespace UIComponment {
namespace {
// The byte a + (b - a) * u, the product in floating point, the sum cut to a whole number. u is clamped to
// [0, 1] here, and a u that is no number (from a centre or a height that is none) counts as 0, so the cut is
// always of a number between a and b.
std::uint8_t Blend(int a, int b, float u) {
    if (std::isnan(u)) u = 0;
    u = Engine::UIMath::Clamp01(u);
    const float v = static_cast<float>(a) + static_cast<float>(b - a) * u;
    return static_cast<std::uint8_t>(static_cast<int>(v));
}
}  // namespace

Engine::Color32 TextUpDownGradient::CenterColor(Engine::Color32 bottom, Engine::Color32 top, float t) const {
    if (center == 0) return bottom;
    if (center == 1) return top;
    auto channel = [&](std::uint8_t b, std::uint8_t tp) -> std::uint8_t {
        const std::uint8_t mid = Blend(b, tp, 0.5f);
        if (t < center) return Blend(b, mid, t / center);
        return Blend(mid, tp, (t - center) / (1 - center));
    };
    return {channel(bottom.r, top.r), channel(bottom.g, top.g), channel(bottom.b, top.b),
            channel(bottom.a, top.a)};
}

void TextUpDownGradient::ModifyMesh(Engine::VertexHelper& vh) {
    if (!IsActive()) return;
    const int n = vh.currentVertCount();
    if (n == 0) return;
    Engine::UIVertex v;
    vh.PopulateUIVertex(v, 0);
    float maxY = v.position.y, minY = v.position.y;
    for (int i = 1; i < n; ++i) {
        vh.PopulateUIVertex(v, i);
        if (v.position.y > maxY)
            maxY = v.position.y;
        else if (v.position.y < minY)
            minY = v.position.y;
    }
    const float span = maxY - minY;
    for (int i = 0; i < n; ++i) {
        vh.PopulateUIVertex(v, i);
        const float t = span > 0 ? (v.position.y - minY) / span : 1.f;
        v.color = CenterColor(bottomColor, topColor, t);
        vh.SetUIVertex(v, i);
    }
}

void TextUpDownGradient::Register() {
    Engine::ComponentRegistry::Register<TextUpDownGradient>(kFullTypeName)
        .Field("topColor", &TextUpDownGradient::topColor)
        .Field("bottomColor", &TextUpDownGradient::bottomColor)
        .Field("center", &TextUpDownGradient::center);
}

}  // namespace UIComponment
