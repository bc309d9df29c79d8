// Graphics whose mesh is dirty, rebuilt once per frame after LateUpdate.
#pragma once

namespace Engine::CanvasUpdateRegistry {

// Frame step: rebuilds every dirty graphic (populate the mesh, then its mesh modifiers).
void PerformUpdate();

}  // namespace Engine::CanvasUpdateRegistry
