// Graphic raycasts.
#include "engine/ui/graphic_raycaster.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace Engine {
namespace {
// Graphics below root in drawing order (parents before children, siblings in order), active ones only.
void CollectGraphics(const Transform* t, std::vector<Graphic*>& out) {
    // An inactive object ends the walk for its whole subtree, since nothing below it can be active
    // in the hierarchy.
    if (!t->gameObject()->activeInHierarchy()) return;
    for (auto* g : t->gameObject()->GetComponents<Graphic>()) out.push_back(g);
    for (int i = 0; i < t->childCount(); ++i) CollectGraphics(t->GetChild(i), out);
}
}  // namespace

Canvas* GraphicRaycaster::canvas() const { return FindCanvasInParents(this); }

Camera* GraphicRaycaster::eventCamera() const {
    const Canvas* c = canvas();
    return c ? c->EventCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
    const Canvas* c = canvas();
    // On an overlay root the canvas's own sorting order becomes the priority; other render modes,
    // and a raycaster without a canvas, use the base value.
    if (c && c->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay) return c->renderSortingOrder();
    return BaseRaycaster::sortOrderPriority();
}

int GraphicRaycaster::renderOrderPriority() const {
    const Canvas* c = canvas();
    if (c && c->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay) return 0;
    return BaseRaycaster::renderOrderPriority();
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    Canvas* own = canvas();
    if (!own) return;
    Canvas::SyncRootCanvases();
    Camera* cam = eventCamera();
    const Canvas* sorting = own->SortingCanvas();
    std::vector<Graphic*> drawn;
    // Starts at the sorting canvas rather than at this raycaster's own, and the position in this
    // list becomes the depth, counting graphics that are skipped below. If the list is a
    // background, a nested canvas's button and a label, the label has depth 2 even when the button
    // belongs to another canvas, so raycasters that share a sorting canvas number their hits
    // alike.
    CollectGraphics(sorting->transform(), drawn);
    const int layer = own->renderSortingLayerValue();
    const int order = own->renderSortingOrder();
    std::vector<RaycastResult> hits;
    for (size_t depth = 0; depth < drawn.size(); ++depth) {
        Graphic* g = drawn[depth];
        // A graphic whose nearest canvas is a different one is not reported here, although it took
        // up a depth.
        if (!g->raycastTarget || !g->isActiveAndEnabled() || g->canvas() != own || !g->rectTransform())
            continue;
        if (!RectTransformUtility::RectangleContainsScreenPoint(g->rectTransform(), eventData.position, cam))
            continue;
        float distance = 0;
        if (cam) {
            // Measured along world z only: a graphic at z 5 seen from a camera at z -10 is 15
            // away. Without a camera the distance stays 0 and nothing counts as behind.
            distance = g->transform()->position().z - cam->transform()->position().z;
            if (distance < 0) continue;  // behind the camera
        }
        // The filters up the hierarchy are asked only once the point is known to lie inside the
        // rectangle.
        if (!g->Raycast(eventData.position, cam)) continue;
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.module = this;
        r.distance = distance;
        r.depth = static_cast<int>(depth);
        r.sortingLayer = layer;
        r.sortingOrder = order;
        r.screenPosition = eventData.position;
        r.worldPosition = g->transform()->position();
        hits.push_back(r);
    }
    // Topmost first within this raycaster.
    std::stable_sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.depth > b.depth; });
    for (size_t i = 0; i < hits.size(); ++i) {
        // The index is the position in the shared list, which may already hold other hits: with
        // three present, the topmost hit here gets index 3. It is set after sorting so that it
        // follows the final order.
        hits[i].index = static_cast<int>(results.size());
        results.push_back(hits[i]);
    }
}

}  // namespace Engine
