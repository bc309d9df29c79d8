// Rebuild of dirty graphics.
#include "engine/ui/canvas_update_registry.h"

#include "engine/ui/canvas.h"

namespace Engine::CanvasUpdateRegistry {

void PerformUpdate() {
    Canvas::SyncRootCanvases();
}

}  // namespace Engine::CanvasUpdateRegistry
