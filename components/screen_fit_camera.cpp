// The camera fit at the first frame.
#include "components/screen_fit_camera.h"

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "framework/log/c_log.h"

namespace GameFramework {

void ScreenFitCamera::Start() {
    (void)devHeight;  // the design's height: the fit follows the width alone
    Engine::Camera* camera = GetComponent<Engine::Camera>();
    if (!camera) {
        CLog::Error("ScreenFitCamera: '" + name() + "' has no Camera; nothing is fitted");
        return;
    }
    const float size = camera->orthographicSize;
    // A screen without width or height has nothing to fit. A view of no size (or a negative one) is
    // narrower than the design like any other and is widened; a size that is not a number compares false.
    if (Engine::Screen::width() <= 0 || Engine::Screen::height() <= 0) return;
    const float ratio =
        static_cast<float>(Engine::Screen::width()) / static_cast<float>(Engine::Screen::height());
    if (2 * size * ratio < devWidth) camera->orthographicSize = devWidth / (2 * ratio);
}

}  // namespace GameFramework
