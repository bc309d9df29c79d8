// A background that covers the whole root canvas without distortion: its rectangle takes the texture's
// aspect ratio at the smallest size that fills the canvas, centred on the screen or aligned to a side. The
// launcher's screens know the same component as BGAdapt.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/canvas.h"

namespace UIComponment {

enum class HorizontalAnchor { Center = 0, Left = 1, Right = 2 };
enum class VerticalAnchor { Middle = 0, Top = 1, Buttom = 2 };

// Scales once when it starts (and on Scaler). An element without a root canvas above it, without a parent
// rectangle, or with a canvas or texture size that is not positive and finite is left as it is.
// verticalAnchor is stored but not used: the image stays vertically centred.
class UIBGScaler : public Engine::Component {
public:
    static constexpr const char* kFullTypeName = "UIComponment.UIBGScaler";
    static constexpr const char* kLauncherTypeName = "HotGameStart.BGAdapt";

    Engine::Vector2 textureOriginSize{2048, 2048};
    HorizontalAnchor horizontalAnchor = HorizontalAnchor::Center;
    VerticalAnchor verticalAnchor = VerticalAnchor::Middle;

    void Scaler();
    // The nearest root canvas among the components of this object and its ancestors, inactive ones
    // included; null when there is none.
    Engine::Canvas* GetTopCanvas() const;

    void Start() override;

    // Registers the component under both of its names.
    static void Register();
};

}  // namespace UIComponment

namespace HotGameStart {
// The launcher's name for the same component.
using BGAdapt = UIComponment::UIBGScaler;
}  // namespace HotGameStart
