// Rebuild of dirty graphics.
#include "engine/ui/canvas_update_registry.h"

namespace Engine::CanvasUpdateRegistry {

void PerformUpdate() {}

}  // namespace Engine::CanvasUpdateRegistry
