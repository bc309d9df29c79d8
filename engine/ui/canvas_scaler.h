// Decides a root canvas's scale factor from the screen: constant, matched to a reference resolution, or
// physical.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    // Read by the canvas whenever it needs its scale.
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 matches the width, 1 the height, between them a logarithmic blend.
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;  // ConstantPixelSize
    float referencePixelsPerUnit = 100;
    float fallbackScreenDPI = 96;

    // The factor for the current screen; 1 where the screen or the reference is degenerate.
    float ComputeScaleFactor() const;

    // Changed settings take effect at the next layout sync (every frame, and before conversions).
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
