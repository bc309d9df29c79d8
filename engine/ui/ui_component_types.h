// The engine's own component types that data names: UI (canvases, graphics, controls, event system),
// cameras and colliders.
#pragma once

namespace Engine {

// Registers them with ComponentRegistry; the registry's built-in installer calls it, so they are part of the
// built-in set (kept across Statics resets) and never dropped by the linker.
void RegisterUiComponentTypes();

}  // namespace Engine
