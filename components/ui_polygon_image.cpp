// The polygon hit area: an empty mesh and a point test through the collider.
#include "components/ui_polygon_image.h"

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/ui/vertex_helper.h"

namespace GameFramework {

UIPolygonImage::UIPolygonImage() { useLegacyMeshGeneration = true; }

void UIPolygonImage::RequiredComponents(std::vector<RequiredComponent>& out) const {
    // The image's own requirements stay in the list; the collider is added to them.
    Engine::Image::RequiredComponents(out);
    out.push_back(Require<Engine::PolygonCollider2D>());
}

Engine::PolygonCollider2D* UIPolygonImage::Polygon() {
    if (!areaPolygon) areaPolygon = GetComponent<Engine::PolygonCollider2D>();
    return areaPolygon.Get();
}

// With no vertices nothing is drawn. The hit test below does not use the mesh, so clicks still
// work.
void UIPolygonImage::OnPopulateMesh(Engine::VertexHelper& vh) { vh.Clear(); }

// The image's own test is not called: the polygon alone decides. Only x and y of the world point
// count, as the collider is two-dimensional.
bool UIPolygonImage::IsRaycastLocationValid(Engine::Vector2 screenPoint, Engine::Camera* eventCamera) {
    const Engine::Vector3 world = eventCamera
                                      ? eventCamera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0})
                                      : Engine::Vector3{screenPoint.x, screenPoint.y, 0};
    Engine::PolygonCollider2D* polygon = Polygon();
    // Without a collider no point is a hit, so the click goes through.
    return polygon && polygon->OverlapPoint({world.x, world.y});
}

}  // namespace GameFramework
