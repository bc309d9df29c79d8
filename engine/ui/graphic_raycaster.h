// Finds the raycast-target graphics of its canvas under a screen point.
#pragma once
#include <vector>

#include "engine/ui/base_raycaster.h"

namespace Engine {

class Canvas;
class Graphic;

// Graphics whose nearest canvas is this raycaster's canvas count: active, enabled, raycastTarget on, the
// point inside their rect, every raycast filter above agreeing, and in front of the event camera. Results
// carry the canvas's sorting layer and order and the graphic's drawing depth within its sorting canvas
// (hierarchy order). Without a canvas on its object or above it finds nothing.
class GraphicRaycaster : public BaseRaycaster {
public:
    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    Camera* eventCamera() const override;
    // Overlay canvases rank above camera and world canvases, by their sorting order.
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;

    Canvas* canvas() const;
};

}  // namespace Engine
