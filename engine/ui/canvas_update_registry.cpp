// Rebuild of dirty graphics.
#include "engine/ui/canvas_update_registry.h"

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/graphic.h"

namespace Engine::CanvasUpdateRegistry {
namespace {
// Holds the queue of graphics waiting for a rebuild and empties it in PerformUpdate. The queue
// holds references that are tested before use, so a graphic may be destroyed while it waits.
std::vector<Ref<Graphic>>& Queue() {
    static std::vector<Ref<Graphic>> queue;
    return queue;
}
const bool kReset = Statics::OnReset([] { Queue().clear(); }, Statics::Layer::Engine);
}  // namespace

void RegisterGraphicForRebuild(Graphic* graphic) {
    if (!graphic || IsQueued(graphic)) return;
    Queue().push_back(graphic);
}

bool IsQueued(const Graphic* graphic) {
    // The entry must still be live as well as match, so a dead entry does not keep a graphic from
    // being queued.
    for (auto& g : Queue())
        if (g.Identity() == graphic && g) return true;
    return false;
}

void PerformUpdate() {
    // Syncing and fitting come before the queue is taken, so graphics they mark are rebuilt in
    // this same pass.
    Canvas::SyncRootCanvases();
    ContentSizeFitter::UpdateAll();
    auto batch = std::move(Queue());
    Queue().clear();
    for (auto& g : batch)
        if (g && g->isActiveAndEnabled()) World::Guard(g.Get(), "Rebuild", [&g] { g->Rebuild(); });
}

}  // namespace Engine::CanvasUpdateRegistry
