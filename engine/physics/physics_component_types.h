// The engine's collider component types that data names: 3D box colliders and the 2D polygon collider.
#pragma once

namespace Engine {

// Adds them to ComponentRegistry's built-in set (kept across Statics resets); the player and the object-tree
// builder call it before anything is made from data, so the linker never drops them.
void RegisterPhysicsComponentTypes();

}  // namespace Engine
