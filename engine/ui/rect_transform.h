// The UI transform: a rectangle placed by anchors in its parent's rectangle, a pivot, a size and an offset.
#pragma once
#include <array>

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace Engine {

// Layout is kept current as values change: every setter re-places this rectangle and its descendants at once
// and calls OnRectTransformDimensionsChange on the components of each object whose size changed. A write to
// localPosition is honoured too: the anchored position follows it. Reparenting keeps the anchored position
// (worldPositionStays keeps the world position instead). Create one with GameObject::Create<RectTransform>.
class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const;
    // The lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;

    void SetAnchorMin(Vector2 value);
    void SetAnchorMax(Vector2 value);
    void SetPivot(Vector2 value);
    void SetSizeDelta(Vector2 value);
    void SetAnchoredPosition(Vector2 value);
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    // Sets the size along one axis, whatever the anchors add to it.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in local space: its corner at -pivot * size. A root screen-space canvas spans the screen.
    Rect rect() const;

    // Corners in the order lower-left, upper-left, upper-right, lower-right.
    void GetLocalCorners(std::array<Vector3, 4>& corners) const;
    void GetWorldCorners(std::array<Vector3, 4>& corners) const;

    // True when a root screen-space canvas on this object decides the size and placement.
    bool IsDrivenByCanvas() const;

    // Re-places this rectangle and its descendants (after a change that the setters did not see).
    void RefreshLayout();

protected:
    void OnParentChanged() override;

private:
    Rect ParentRect() const;
    Vector2 ReferencePoint() const;
    void Apply();
    void NotifyIfResized();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    Vector2 anchoredPosition_{};
    // Where the last placement put localPosition and the anchor point it was measured from; a localPosition
    // that differs from it was written by someone else.
    Vector2 writtenLocal_{};
    Vector2 lastReference_{};
    Vector2 lastSize_{100, 100};
};

}  // namespace Engine
