// Keeps a rectangle at a width-to-height ratio: one side follows the other, or it fits or covers its parent.
#pragma once
#include "engine/core/component.h"

namespace Engine {

class RectTransform;

class AspectRatioFitter : public Component {
public:
    enum class AspectMode {
        None = 0,
        WidthControlsHeight = 1,
        HeightControlsWidth = 2,
        FitInParent = 3,
        EnvelopeParent = 4
    };

    AspectMode aspectMode() const { return aspectMode_; }
    float aspectRatio() const { return aspectRatio_; }
    // Both apply at once; a ratio that is not a positive finite number is kept but changes nothing.
    void SetAspectMode(AspectMode mode);
    void SetAspectRatio(float ratio);

    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;

private:
    void UpdateRect();
    AspectMode aspectMode_ = AspectMode::None;
    float aspectRatio_ = 1;
    bool updating_ = false;
};

}  // namespace Engine
