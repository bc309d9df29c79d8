// Graphics whose mesh is dirty, rebuilt once per frame after LateUpdate.
#pragma once

namespace Engine {
class Graphic;
}

namespace Engine::CanvasUpdateRegistry {

// Queues a graphic for the next rebuild (once, however often it is marked).
void RegisterGraphicForRebuild(Graphic* graphic);
bool IsQueued(const Graphic* graphic);

// Frame step: syncs root canvases to the screen, fits content sizes, then rebuilds every queued graphic that
// is active (populate the mesh, then its mesh modifiers). Graphics marked dirty during the rebuild wait for
// the next one.
void PerformUpdate();

}  // namespace Engine::CanvasUpdateRegistry
