// Aspect-ratio fitting.
#include "engine/ui/aspect_ratio_fitter.h"

#include <cmath>

#include "engine/ui/rect_transform.h"

namespace Engine {

// Resizes the object's rect to hold a ratio whenever a setting changes, the component is enabled
// or the rect's dimensions change. Each of these paths ends in UpdateRect, which derives the size
// from the rect itself or from its parent. While it writes, updating_ is set, so a dimension
// change it causes does not start it again.
void AspectRatioFitter::SetAspectMode(AspectMode mode) {
    aspectMode_ = mode;
    UpdateRect();
}

void AspectRatioFitter::SetAspectRatio(float ratio) {
    aspectRatio_ = ratio;
    UpdateRect();
}

void AspectRatioFitter::OnEnable() { UpdateRect(); }
void AspectRatioFitter::OnRectTransformDimensionsChange() { UpdateRect(); }

void AspectRatioFitter::UpdateRect() {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt || updating_ || !isActiveAndEnabled() || rt->IsDrivenByCanvas()) return;
    const float ratio = aspectRatio_;
    if (!std::isfinite(ratio) || ratio <= 0) return;
    updating_ = true;
    const Rect r = rt->rect();
    switch (aspectMode_) {
        case AspectMode::None: break;
        case AspectMode::WidthControlsHeight:
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, r.width / ratio);
            break;
        case AspectMode::HeightControlsWidth:
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, r.height * ratio);
            break;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            const auto* parent = dynamic_cast<const RectTransform*>(rt->parent());
            if (!parent) break;
            const Rect p = parent->rect();
            Vector2 size{p.width, p.width / ratio};
            // For a 200 x 100 parent and ratio 1, 100 < 200 makes this true: fitting takes 100 x
            // 100, enveloping keeps 200 x 200.
            const bool heightBound = p.height * ratio < p.width;
            if (heightBound == (aspectMode_ == AspectMode::FitInParent)) size = {p.height * ratio, p.height};
            rt->SetAnchorMin({0, 0});
            rt->SetAnchorMax({1, 1});
            rt->SetAnchoredPosition({0, 0});
            // With the anchors on the parent's corners, the size delta is the difference from the
            // parent's size: 100 x 100 in 200 x 100 needs (-100, 0).
            rt->SetSizeDelta(size - Vector2{p.width, p.height});
            break;
        }
    }
    updating_ = false;
}

}  // namespace Engine
