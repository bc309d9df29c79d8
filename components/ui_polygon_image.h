// An invisible UI hit area shaped by the 2D polygon collider of its object: it draws nothing, takes clicks
// inside the polygon and lets clicks outside it through.
#pragma once
#include <vector>

#include "engine/core/ref.h"
#include "engine/physics/physics_2d.h"
#include "engine/ui/image.h"
#include "framework/core/full_type_name.h"

namespace GameFramework {

class UIPolygonImage : public Engine::Image {
public:
    HGAME_FULL_TYPE_NAME(UIPolygonImage, "UIPolygonImage")

    UIPolygonImage();

    // Through the event camera into world space; on a canvas without one (an overlay canvas, laid out in
    // screen pixels) the screen point is the world point.
    bool IsRaycastLocationValid(Engine::Vector2 screenPoint, Engine::Camera* eventCamera) override;

    void RequiredComponents(std::vector<RequiredComponent>& out) const override;

protected:
    void OnPopulateMesh(Engine::VertexHelper& vh) override;

private:
    // The collider of the object, looked up on first use and kept.
    Engine::PolygonCollider2D* Polygon();
    Engine::Ref<Engine::PolygonCollider2D> areaPolygon;
};

}  // namespace GameFramework
