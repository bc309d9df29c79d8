// A canvas of the element's own that draws a fixed number of sorting steps above (or below) the nearest
// canvas among its ancestors, following that canvas's sorting order every frame.
#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/canvas.h"

namespace UIComponment {

// Copies the parent canvas's sorting layer and shader channels when refreshed; only the sorting order is
// followed every frame. Without a canvas above the element there is nothing to follow: a refresh then
// changes nothing (and adds no canvas).
class RelativeUICanvas : public Engine::Component {
public:
    static constexpr const char* kFullTypeName = "UIComponment.RelativeUICanvas";

    int offset = 0;
    bool addGraRay = false;

    // Re-reads the parent canvas and applies everything again.
    void RefreshCanvas();

    Engine::Canvas* parentCanvas() const { return parent.Get(); }
    Engine::Canvas* currentCanvas() const { return current.Get(); }
    int previousOrder() const { return prevOrder; }

    void Start() override;
    void Update() override;

    static void Register();

private:
    Engine::Ref<Engine::Canvas> parent;
    Engine::Ref<Engine::Canvas> current;
    int prevOrder = 0;
};

}  // namespace UIComponment
