// A vertical three-stop gradient over a UI graphic: bottom colour at the lowest vertex, a middle stop at an
// adjustable height, top colour at the highest vertex.
#pragma once
#include "engine/core/math.h"
#include "engine/ui/mesh_modifier.h"

namespace UIComponment {

// Rewrites every vertex colour (alpha included) at each mesh build while active. A mesh whose vertices all
// lie at one height takes the top colour; a centre that is no number puts every vertex on the middle stop.
class TextUpDownGradient : public Engine::BaseMeshEffect {
public:
    static constexpr const char* kFullTypeName = "UIComponment.TextUpDownGradient";

    Engine::Color32 topColor{255, 255, 255, 255};
    Engine::Color32 bottomColor{0, 0, 0, 255};
    float center = 0.5f;  // 0 to 1 in the editor

    // The gradient at relative height t (0 = lowest vertex, 1 = highest), channel by channel.
    Engine::Color32 CenterColor(Engine::Color32 bottom, Engine::Color32 top, float t) const;

    void ModifyMesh(Engine::VertexHelper& vh) override;

    static void Register();
};

}  // namespace UIComponment
