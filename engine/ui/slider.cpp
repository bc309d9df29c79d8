// Sliders.
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/ui_math.h"

namespace Engine {

// Keeps one value within its bounds and mirrors it into the anchors of the fill and handle. Value
// changes funnel through Set, which stores, redraws and then notifies; pointer input arrives there
// too, as a 0 to 1 fraction computed by UpdateDrag. UpdateVisuals only reads the slider's state,
// so it can be rerun whenever a reference, a bound, the direction or the layout changes.
void Slider::SetFillRect(RectTransform* rect) {
    fillRect_ = rect;
    UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* rect) {
    handleRect_ = rect;
    UpdateVisuals();
}
void Slider::SetDirection(Direction direction) {
    direction_ = direction;
    UpdateVisuals();
}
void Slider::SetMinValue(float value) {
    minValue_ = value;
    Set(value_, true);
    // Needed even after Set, which returns early when the value is unchanged although its fraction
    // has moved: value 5 in 0 to 10 sits at 0.5, but at 0.25 once the maximum is 20.
    UpdateVisuals();
}
void Slider::SetMaxValue(float value) {
    maxValue_ = value;
    Set(value_, true);
    UpdateVisuals();
}
void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

void Slider::Set(float value, bool notify) {
    if (!std::isfinite(value)) return;
    // std::clamp requires ordered bounds, so min and max sort them; a minimum set above the
    // maximum stays legal.
    float v = std::clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    if (wholeNumbers_) v = std::round(v);
    if (v == value_) return;
    // Stored and drawn before listeners run, so they read the new value, and a listener that sets
    // the same value again stops at the equality test.
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const {
    if (minValue_ == maxValue_) return 0;
    // Also holds for swapped bounds: from 10 down to 0, value 2.5 gives -7.5 / -10 = 0.75.
    return UIMath::Clamp01((value_ - minValue_) / (maxValue_ - minValue_));
}

void Slider::SetNormalizedValue(float value) {
    SetValue(UIMath::Lerp(minValue_, maxValue_, UIMath::Clamp01(value)));
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::OnRectTransformDimensionsChange() { UpdateVisuals(); }

void Slider::UpdateVisuals() {
    const bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    const bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    const float n = normalizedValue();
    auto axisSet = [vertical](Vector2 v, float value) {
        (vertical ? v.y : v.x) = value;
        return v;
    };
    if (auto* fill = fillRect_.Get()) {
        auto* image = fill->gameObject()->GetComponent<Image>();
        if (image && image->type() == Image::Type::Filled) {
            image->SetFillAmount(n);
        } else {
            // At n = 0.25 the fill covers 0 to 0.25, or 0.75 to 1 when reversed. axisSet works on
            // a copy and changes one coordinate, so the anchors across the slider keep their
            // values.
            fill->SetAnchorMin(axisSet(fill->anchorMin(), reverse ? 1 - n : 0));
            fill->SetAnchorMax(axisSet(fill->anchorMax(), reverse ? 1 : n));
        }
    }
    if (auto* handle = handleRect_.Get()) {
        const float at = reverse ? 1 - n : n;
        handle->SetAnchorMin(axisSet(handle->anchorMin(), at));
        handle->SetAnchorMax(axisSet(handle->anchorMax(), at));
    }
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    RectTransform* area = nullptr;
    // Measured in the handle's parent, the frame its anchors refer to, with the fill's parent as
    // fallback; without either, dragging does nothing.
    if (auto* handle = handleRect_.Get()) area = dynamic_cast<RectTransform*>(handle->parent());
    if (!area)
        if (auto* fill = fillRect_.Get()) area = dynamic_cast<RectTransform*>(fill->parent());
    if (!area) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData.position,
                                                                  eventData.pressEventCamera(), local))
        return;
    const Rect r = area->rect();
    const bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    const bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    const float size = vertical ? r.height : r.width;
    if (size <= 0) return;
    // Local coordinates start at the pivot, so the rect's lower edge is subtracted first: x -50 in
    // a rect from -100 with width 200 gives 0.25, and 0.75 when reversed.
    const float t = UIMath::Clamp01(((vertical ? local.y - r.y : local.x - r.x)) / size);
    SetNormalizedValue(reverse ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left || !IsActive() || !IsInteractable()) return;
    UpdateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left || !IsActive() || !IsInteractable()) return;
    UpdateDrag(eventData);
}

}  // namespace Engine
