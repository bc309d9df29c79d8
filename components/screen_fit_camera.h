// Widens an orthographic camera's view at its first frame when needed, so that a fixed design width fits
// the screen; it never narrows the view.
#pragma once
#include "engine/core/component.h"
#include "framework/core/full_type_name.h"

namespace GameFramework {

class ScreenFitCamera : public Engine::Component {
public:
    HGAME_FULL_TYPE_NAME(ScreenFitCamera, "ScreenFitCamera")

    void Start() override;

private:
    // The design size in world units; only the width is used.
    float devHeight = 12.8f;
    float devWidth = 7.2f;
};

}  // namespace GameFramework
