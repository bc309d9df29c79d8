// A slider: a value between a minimum and a maximum, shown by a fill and a handle, set by pressing and
// dragging.
#pragma once
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/event_interfaces.h"
#include "engine/ui/selectable.h"

namespace Engine {

class RectTransform;

class Slider : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Event<float> onValueChanged;

    // The fill spans from the start of its parent to the value (a filled image fills to it instead); the
    // handle sits at the value. Setting them re-places them.
    Ref<RectTransform> fillRect() const { return fillRect_; }
    void SetFillRect(RectTransform* rect);
    Ref<RectTransform> handleRect() const { return handleRect_; }
    void SetHandleRect(RectTransform* rect);
    Direction direction() const { return direction_; }
    void SetDirection(Direction direction);

    float minValue() const { return minValue_; }
    void SetMinValue(float value);
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float value);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool on);

    float value() const { return value_; }
    // Clamped (and rounded for whole numbers); raises onValueChanged when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // 0..1 between minimum and maximum; 0 when they are equal.
    float normalizedValue() const;
    void SetNormalizedValue(float value);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData);
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    Direction direction_ = Direction::LeftToRight;
    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

}  // namespace Engine
