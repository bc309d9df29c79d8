// The root of a UI tree: how it is drawn (screen overlay, in front of a camera, in the world) and in what
// order.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/flags.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace Engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// Extra vertex data the canvas hands to shaders.
enum class AdditionalCanvasShaderChannels {
    None = 0,
    TexCoord1 = 1,
    TexCoord2 = 2,
    TexCoord3 = 4,
    Normal = 8,
    Tangent = 16,
};
HGAME_FLAG_OPERATORS(AdditionalCanvasShaderChannels)
constexpr AdditionalCanvasShaderChannels operator~(AdditionalCanvasShaderChannels a) {
    return static_cast<AdditionalCanvasShaderChannels>(~static_cast<int>(a) & 31);
}
constexpr bool HasChannel(AdditionalCanvasShaderChannels set, AdditionalCanvasShaderChannels c) {
    return (set & c) == c;
}

// A root screen-space canvas spans the screen: its rect is the screen size divided by the scale factor (which
// a canvas scaler on the same object decides), and overlay canvases place their rect so that world units are
// screen pixels. A camera canvas stands planeDistance in front of its camera, scaled to fill the view.
// Settings are read when layout, drawing order or raycasts need them.
class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    // A nested canvas sorts by its own order only with this on; otherwise it draws within its parent's order.
    bool overrideSorting = false;
    int sortingLayerID = 0;
    AdditionalCanvasShaderChannels additionalShaderChannels = AdditionalCanvasShaderChannels::None;
    Ref<Camera> worldCamera;
    float planeDistance = 100;
    float referencePixelsPerUnit = 100;

    std::string sortingLayerName() const;
    // An unknown name selects "Default".
    void SetSortingLayerName(std::string_view name);

    // Root canvases: the scaler's factor when one is enabled on the object, else the value set; nested
    // canvases use their root's. Never zero, negative or NaN.
    float scaleFactor() const;
    void SetScaleFactor(float value);

    bool isRootCanvas() const;
    // The outermost enabled canvas above (or this one).
    Canvas* rootCanvas() const;
    // The canvas that decides this one's draw order: itself when it is a root or overrides sorting, else the
    // nearest such canvas above.
    const Canvas* SortingCanvas() const;
    // The order and layer the canvas draws with (its sorting canvas's).
    int renderSortingOrder() const;
    int renderSortingLayerValue() const;

    // The rect size of a root screen-space canvas: the screen in canvas units (zero for a zero screen).
    Vector2 ScreenSizeInCanvasUnits() const;
    // The camera that sees the canvas: none for overlay canvases (or camera canvases without a camera).
    Camera* EventCamera() const;

    // Places every root screen-space canvas to the current screen and re-lays out their trees when something
    // changed; cheap when nothing did. The frame loop calls it before it rebuilds graphics.
    static void SyncRootCanvases();
    // Lays out and rebuilds every dirty graphic now.
    static void ForceUpdateCanvases();

    void OnEnable() override;
    void OnDisable() override;

private:
    void SyncRoot();
    float scaleFactor_ = 1;
    Vector3 appliedScale_{};
    Vector3 appliedPosition_{};
    Vector2 appliedSize_{-1, -1};
};

// The nearest enabled canvas on the object or above it, or null.
Canvas* FindCanvasInParents(const Component* component);

}  // namespace Engine
