// Canvas scale factors.
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/screen.h"
#include "engine/ui/canvas.h"

namespace Engine {

// Turns the screen size or density into one scale factor according to the mode, with a final check
// that replaces a non-finite or non-positive result by 1. Enabling or disabling the scaler syncs
// the root canvases at once, so the new factor shows without waiting for the next sync.
float CanvasScaler::ComputeScaleFactor() const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float s = 1;
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: s = scaleFactor; break;
        case ScaleMode::ScaleWithScreenSize: {
            const float rw = referenceResolution.x, rh = referenceResolution.y;
            // Leaves before the divisions and logarithms below; the negated tests also catch a NaN
            // reference.
            if (w <= 0 || h <= 0 || !(rw > 0) || !(rh > 0)) return 1;
            switch (screenMatchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    const float match = std::clamp(matchWidthOrHeight, 0.f, 1.f);
                    const float logW = std::log2(w / rw), logH = std::log2(h / rh);
                    // Blending logarithms makes opposite ratios cancel: twice the width and half
                    // the height at match 0.5 give 1, where a plain average gives 1.25.
                    s = std::exp2(logW + (logH - logW) * match);
                    break;
                }
                // On 1600 x 600 with an 800 x 600 reference, Expand picks 1 and Shrink picks 2.
                case ScreenMatchMode::Expand: s = std::min(w / rw, h / rh); break;
                case ScreenMatchMode::Shrink: s = std::max(w / rw, h / rh); break;
            }
            break;
        }
        case ScaleMode::ConstantPhysicalSize: {
            const float dpi = Screen::dpi() > 0 ? Screen::dpi() : fallbackScreenDPI;
            s = dpi / 72.f;  // one canvas unit per typographic point
            break;
        }
    }
    return std::isfinite(s) && s > 0 ? s : 1.f;
}

void CanvasScaler::OnEnable() { Canvas::SyncRootCanvases(); }
void CanvasScaler::OnDisable() { Canvas::SyncRootCanvases(); }

}  // namespace Engine
