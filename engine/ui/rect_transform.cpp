// Rect transform layout.
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_math.h"

namespace Engine {

using UIMath::Mul;

// Derives each rect from its parent's rect, the anchors, the pivot and the size delta, and writes
// the resulting local position. Layout setters end in RefreshLayout, which places this rect,
// reports a changed size and then goes down to the children. localPosition can also be written
// directly, so writtenLocal_ remembers what layout last wrote: while the two match, the stored
// anchored position holds, otherwise it is measured back from lastReference_.
Vector2 RectTransform::anchoredPosition() const {
    const Vector2 local{localPosition.x, localPosition.y};
    if (local == writtenLocal_) return anchoredPosition_;
    return local - lastReference_;
}

// With anchored position 10, size delta 100 and pivot 0.5, the offsets are -40 and 60.
Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Mul(sizeDelta_, pivot_); }
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Mul(sizeDelta_, Vector2{1, 1} - pivot_);
}

void RectTransform::SetAnchorMin(Vector2 value) {
    anchorMin_ = value;
    RefreshLayout();
}
void RectTransform::SetAnchorMax(Vector2 value) {
    anchorMax_ = value;
    RefreshLayout();
}
void RectTransform::SetPivot(Vector2 value) {
    pivot_ = value;
    RefreshLayout();
}
void RectTransform::SetSizeDelta(Vector2 value) {
    sizeDelta_ = value;
    RefreshLayout();
}
void RectTransform::SetAnchoredPosition(Vector2 value) {
    anchoredPosition_ = value;
    writtenLocal_ = {localPosition.x, localPosition.y};  // the new value wins over any direct write
    RefreshLayout();
}

// Moves the lower-left corner and keeps offsetMax. Going from -40 to -20 in the example above
// shifts by 20: the position becomes 20 and the size delta 80, so offsetMax is still 60.
void RectTransform::SetOffsetMin(Vector2 value) {
    const Vector2 shift = value - offsetMin();
    const Vector2 position = anchoredPosition() + Mul(shift, Vector2{1, 1} - pivot_);
    sizeDelta_ = sizeDelta_ - shift;
    SetAnchoredPosition(position);
}

void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 shift = value - offsetMax();
    const Vector2 position = anchoredPosition() + Mul(shift, pivot_);
    // Written directly rather than through SetSizeDelta, so layout runs once, with size and
    // position both new.
    sizeDelta_ = sizeDelta_ + shift;
    SetAnchoredPosition(position);
}

// Solves rect() for the size delta: with anchors spanning a 200 wide parent, a size of 150 needs a
// delta of -50. The size holds only until the parent is resized.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect parent = ParentRect();
    Vector2 delta = sizeDelta_;
    if (axis == Axis::Horizontal)
        delta.x = size - parent.width * (anchorMax_.x - anchorMin_.x);
    else
        delta.y = size - parent.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(delta);
}

Rect RectTransform::ParentRect() const {
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    return {};
}

// Computed on each call by walking up the parents, never cached. The origin is the pivot: size 100
// with pivot 0.25 runs from -25 to 75. A delta below minus the anchored span gives a negative
// size.
Rect RectTransform::rect() const {
    Vector2 size;
    if (auto* canvas = IsDrivenByCanvas() ? GetComponent<Canvas>() : nullptr) {
        size = canvas->ScreenSizeInCanvasUnits();
    } else {
        const Rect p = ParentRect();
        size = Mul({p.width, p.height}, anchorMax_ - anchorMin_) + sizeDelta_;
    }
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// The point in the parent's space from which the anchored position is measured, found by placing
// the pivot between the anchors.
Vector2 RectTransform::ReferencePoint() const {
    const Rect p = ParentRect();
    const Vector2 anchor = anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_);
    return Vector2{p.x, p.y} + Mul({p.width, p.height}, anchor);
}

// A disabled, nested or world-space canvas is laid out by its own anchors like any other rect.
bool RectTransform::IsDrivenByCanvas() const {
    auto* canvas = GetComponent<Canvas>();
    return canvas && canvas->enabled() && canvas->renderMode != RenderMode::WorldSpace &&
           canvas->isRootCanvas();
}

void RectTransform::GetLocalCorners(std::array<Vector3, 4>& corners) const {
    const Rect r = rect();
    corners = {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
               Vector3{r.xMax(), r.yMin(), 0}};
}

void RectTransform::GetWorldCorners(std::array<Vector3, 4>& corners) const {
    Canvas::SyncRootCanvases();
    GetLocalCorners(corners);
    const Vector3 origin = position();
    const Vector3 scale = lossyScale();
    for (auto& c : corners)
        c = {origin.x + c.x * scale.x, origin.y + c.y * scale.y, origin.z + c.z * scale.z};
}

void RectTransform::Apply() {
    if (IsDrivenByCanvas()) return;
    // Must be read before the fields below change, since a direct write is measured from the old
    // reference. If layout wrote 60 from reference 50 and someone then set 75, this gives 25; with
    // a new reference of 100 the object lands at 125.
    const Vector2 position = anchoredPosition();
    const Vector2 reference = ReferencePoint();
    anchoredPosition_ = position;
    lastReference_ = reference;
    localPosition.x = reference.x + position.x;
    localPosition.y = reference.y + position.y;
    writtenLocal_ = {localPosition.x, localPosition.y};
}

void RectTransform::NotifyIfResized() {
    const Rect r = rect();
    const Vector2 size{r.width, r.height};
    if (size == lastSize_) return;
    // Stored before the hooks run, so a hook that triggers layout again at the same size does not
    // notify a second time.
    lastSize_ = size;
    if (!gameObject()) return;
    auto components = gameObject()->components();  // a hook may add or remove components
    for (auto& c : components)
        if (c->isActiveAndEnabled())
            World::Guard(c.get(), "OnRectTransformDimensionsChange",
                         [&c] { c->OnRectTransformDimensionsChange(); });
}

// Parents go first because children read their parent's rect. The child count is read again on
// each pass, as hooks may change the hierarchy.
void RectTransform::RefreshLayout() {
    Apply();
    NotifyIfResized();
    for (int i = 0; i < childCount(); ++i)
        if (auto* child = dynamic_cast<RectTransform*>(GetChild(i))) child->RefreshLayout();
}

void RectTransform::OnParentChanged() {
    const Vector2 local{localPosition.x, localPosition.y};
    if (local != writtenLocal_) {
        // Someone placed the object by its local position (SetParent keeping the world position does):
        // measure the anchored position from the new parent.
        anchoredPosition_ = local - ReferencePoint();
        // Makes Apply use the position just measured; otherwise it would subtract the old parent's
        // reference.
        writtenLocal_ = local;
    }
    RefreshLayout();
}

}  // namespace Engine
