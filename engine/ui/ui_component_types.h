// The engine's own component types that data names: UI (canvases, graphics, controls, event system) and
// cameras (the colliders are engine/physics's, physics_component_types.h).
#pragma once

namespace Engine {

// Adds them to ComponentRegistry's built-in set (kept across Statics resets); the player and the object-tree
// builder call it before anything is made from data, so the linker never drops them.
void RegisterUiComponentTypes();

}  // namespace Engine
