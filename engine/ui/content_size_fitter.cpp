// Content size fitting.
#include "engine/ui/content_size_fitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_list.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

// Sizes a rect to the largest preferred size among the layout elements on its object. A fitter
// applies itself once when enabled and joins a list that UpdateAll goes through afterwards. Width
// is set before height, and that order matters for content that wraps.
void ContentSizeFitter::OnEnable() {
    ComponentList<ContentSizeFitter>::Add(this);
    SetLayout();
}
void ContentSizeFitter::OnDisable() { ComponentList<ContentSizeFitter>::Remove(this); }

void ContentSizeFitter::SetLayout() {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt || !isActiveAndEnabled()) return;
    auto elements = gameObject()->GetComponents<ILayoutElement>();
    if (elements.empty()) return;
    float width = 0, height = 0;
    for (auto* e : elements) {
        width = std::max(width, e->preferredWidth());
        height = std::max(height, e->preferredHeight());
    }
    // An axis whose preferred size is not finite keeps its present size.
    if (horizontalFit == FitMode::PreferredSize && std::isfinite(width))
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, width);
    // The height may depend on the width just set (wrapped text).
    if (verticalFit == FitMode::PreferredSize) {
        // Starts over, since the height measured at the old width could win the maximum: 60 before
        // and 20 after would stay 60.
        height = 0;
        for (auto* e : elements) height = std::max(height, e->preferredHeight());
        if (std::isfinite(height)) rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, height);
    }
}

void ContentSizeFitter::UpdateAll() {
    // Works on a snapshot and tests each entry, as a resize may change the list.
    for (auto& f : ComponentList<ContentSizeFitter>::Snapshot())
        if (f) f->SetLayout();
}

}  // namespace Engine
