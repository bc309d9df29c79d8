// Screen metrics, reset between tests to a portrait phone.
#include "engine/core/screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/statics.h"

namespace Engine {
namespace {
// Keeps the metrics in one shared state that the setters change and the getters read. Setters
// raise the version even when the value stays the same.
struct ScreenState {
    int width = 1080, height = 1920;
    float dpi = 320;
    std::optional<Rect> safeArea;
    std::uint64_t version = 1;
};
ScreenState& S() {
    static ScreenState s;
    return s;
}
const bool kReset = Statics::OnReset([] { S() = ScreenState{}; }, Statics::Layer::Engine);
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return S().dpi; }
Rect Screen::safeArea() {
    if (S().safeArea) return *S().safeArea;
    // Worked out on each call, so it follows SetResolution; the defaults give 0, 0, 1080, 1920.
    return {0, 0, static_cast<float>(S().width), static_cast<float>(S().height)};
}
std::uint64_t Screen::version() { return S().version; }

void Screen::SetResolution(int width, int height) {
    S().width = std::max(0, width);
    S().height = std::max(0, height);
    ++S().version;
}

void Screen::SetDpi(float dpi) {
    // NaN, infinity, zero and negative values all become 0.
    S().dpi = std::isfinite(dpi) && dpi > 0 ? dpi : 0;
    ++S().version;
}

void Screen::SetSafeArea(std::optional<Rect> area) {
    S().safeArea = area;
    ++S().version;
}

}  // namespace Engine
