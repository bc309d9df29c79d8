// The canvas adaptation and its delayed report line.
#include "components/canvas_adaptive.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "framework/log/c_log.h"
#include "framework/log/log_text.h"
#include "framework/settings/app_setting.h"

namespace GameFramework {

namespace {
// Fits the canvas to the screen's width-to-height ratio, first in Awake and afterwards from Update
// when the ratio differs from the one last applied. Awake has to come first, because it finds the
// scaler, finds or adds the fitter, and sets the design ratio and AppSetting::IsPortrait that
// adaptive reads. adaptive stores the ratio it applied, which keeps Update from repeating the work
// every frame. Each adaptation also starts a coroutine that logs the resolutions one second later.
float ScreenRatio() {
    return static_cast<float>(Engine::Screen::width()) / static_cast<float>(Engine::Screen::height());
}
// Has to hold before ScreenRatio is used, which divides by the height.
bool ScreenHasArea() { return Engine::Screen::width() > 0 && Engine::Screen::height() > 0; }
}  // namespace

void CanvasAdaptive::Awake() {
    canvas = GetComponent<Engine::CanvasScaler>();
    Engine::AspectRatioFitter* fitter = GetComponent<Engine::AspectRatioFitter>();
    if (!fitter) fitter = gameObject()->AddComponent<Engine::AspectRatioFitter>();
    aspect = fitter;
    // Published ahead of the early returns, so the setting is written even when the canvas cannot
    // be adapted.
    AppSetting::isHeightCtrWidthFixedWidth = isHeightCtrWidthFixedWidth;
    const Engine::CanvasScaler* scaler = canvas.Get();
    if (!scaler) {
        CLog::Error("CanvasAdaptive: '" + name() + "' has no CanvasScaler; the canvas is not adapted");
        return;
    }
    const Engine::Vector2 reference = scaler->referenceResolution;
    // The negated form also refuses NaN, which fails every comparison.
    if (!(reference.x > 0 && reference.y > 0)) {
        std::string text = "CanvasAdaptive: the reference resolution of '" + name() + "' is ";
        AppendLogText(text, reference.x);
        text += " x ";
        AppendLogText(text, reference.y);
        CLog::Error(text + "; the canvas is not adapted");
        return;
    }
    whRatioConst = reference.x / reference.y;
    // A square reference counts as landscape.
    AppSetting::IsPortrait = reference.x < reference.y;
    adaptive();
}

bool CanvasAdaptive::CanAdapt() const {
    const Engine::CanvasScaler* scaler = canvas.Get();
    if (!scaler || !aspect || !ScreenHasArea()) return false;
    return scaler->referenceResolution.x > 0 && scaler->referenceResolution.y > 0;
}

void CanvasAdaptive::adaptive() {
    if (!CanAdapt()) return;
    Engine::CanvasScaler* scaler = canvas.Get();
    Engine::AspectRatioFitter* fitter = aspect.Get();
    const float whRatio = ScreenRatio();
    // A 1080 x 1920 design has ratio 0.5625: a 1536 x 2048 screen (0.75) lets the height decide, a
    // 1080 x 2400 screen (0.45) the width. A landscape design takes the width branch on every
    // screen.
    if (AppSetting::IsPortrait && whRatio > whRatioConst) {
        // Wider than the design: the height decides.
        scaler->matchWidthOrHeight = heightControlsWidthFactor;
        fitter->SetAspectMode(Engine::AspectRatioFitter::AspectMode::HeightControlsWidth);
    } else {
        scaler->matchWidthOrHeight = widthControlsHeightFactor;
        fitter->SetAspectMode(Engine::AspectRatioFitter::AspectMode::WidthControlsHeight);
    }
    fitter->SetAspectRatio(whRatio);
    AspectWhRatio = whRatio;
    StartCoroutine(PrintDesignResolutionInfo());
}

void CanvasAdaptive::Update() {
    if (!ScreenHasArea()) return;
    // Exact comparison works because the same integer width and height give the same quotient. If
    // adaptive refuses, AspectWhRatio stays as it was and the next frame tries again.
    if (ScreenRatio() != AspectWhRatio) adaptive();
}

Engine::Routine CanvasAdaptive::PrintDesignResolutionInfo() {
    co_await Engine::WaitForSeconds(1);
    const Engine::CanvasScaler* scaler = canvas.Get();
    // Looked up again because the scaler may have gone during the wait.
    if (!scaler) co_return;
    std::string line = "DesignResolutionInfo:{designWidth=";
    AppendLogText(line, scaler->referenceResolution.x);
    line += ", designHeight=";
    AppendLogText(line, scaler->referenceResolution.y);
    line += " , scaleX=0，scaleY=0，scaleWidth=" + std::to_string(Engine::Screen::width()) +
            ", scaleHeight=" + std::to_string(Engine::Screen::height()) + "}";
    Engine::Debug::Log(line);
}

}  // namespace GameFramework
