// Fits a UI canvas to the device screen: chooses how its canvas scaler matches the screen, keeps an
// aspect-ratio fitter on the same object at the screen's width-to-height ratio, and publishes the design
// orientation in the settings. It adapts again whenever the screen's ratio changes.
#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/canvas_scaler.h"
#include "framework/core/full_type_name.h"

namespace GameFramework {

class CanvasAdaptive : public Engine::Component {
public:
    HGAME_FULL_TYPE_NAME(CanvasAdaptive, "CanvasAdaptive")

    // The design ratio, reference width / reference height; overwritten at creation.
    float whRatioConst = 0;
    // Match values (0 width .. 1 height) used when width controls height, and when height controls width.
    float widthControlsHeightFactor = 0;
    float heightControlsWidthFactor = 1;
    // Copied into AppSetting::isHeightCtrWidthFixedWidth at creation.
    bool isHeightCtrWidthFixedWidth = true;

    void Awake() override;
    void Update() override;

private:
    void adaptive();
    Engine::Routine PrintDesignResolutionInfo();
    // A screen or reference resolution without width or height has no ratio to adapt to.
    bool CanAdapt() const;

    Engine::Ref<Engine::AspectRatioFitter> aspect;
    Engine::Ref<Engine::CanvasScaler> canvas;
    // The screen ratio at the last adaptation.
    float AspectWhRatio = 0;
};

}  // namespace GameFramework
