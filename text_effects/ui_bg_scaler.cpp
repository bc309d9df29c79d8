// Background scaling to the root canvas.
#include "text_effects/ui_bg_scaler.h"

#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace UIComponment {
namespace {
// Fits a background rectangle to the root canvas when the component starts and whenever Scaler is
// called. Scaler checks canvas, parent and sizes before its first write, then sets the size, and
// last converts the screen's centre into the parent's coordinates to place the rectangle.
bool Positive(float v) { return std::isfinite(v) && v > 0; }
}  // namespace

void UIBGScaler::Start() { Scaler(); }

Engine::Canvas* UIBGScaler::GetTopCanvas() const {
    for (auto* canvas : GetComponentsInParent<Engine::Canvas>(true))
        if (canvas->isRootCanvas()) return canvas;
    return nullptr;
}

void UIBGScaler::Scaler() {
    Engine::Canvas* root = GetTopCanvas();
    auto* own = dynamic_cast<Engine::RectTransform*>(transform());
    auto* parent = own ? dynamic_cast<Engine::RectTransform*>(own->parent()) : nullptr;
    auto* rootRect = root ? dynamic_cast<Engine::RectTransform*>(root->transform()) : nullptr;
    // A failed cast and a missing object both end up as null here, so this one test covers them.
    if (!own || !parent || !rootRect) return;
    const Engine::Vector2 c{rootRect->rect().width, rootRect->rect().height};
    const Engine::Vector2 t = textureOriginSize;
    // Keeps the divisions below away from zero, infinity and NaN.
    if (!Positive(c.x) || !Positive(c.y) || !Positive(t.x) || !Positive(t.y)) return;

    own->SetAnchorMin({0.5f, 0.5f});
    own->SetAnchorMax({0.5f, 0.5f});
    float width = 0, height = 0;
    // A texture relatively wider than the canvas is fitted by height and overflows sideways;
    // otherwise it is fitted by width. A 2048x2048 texture on a 1080x1920 canvas gives 1 > 0.5625,
    // so height is 1920 and width 2048 * (1920 / 2048) = 1920.
    if (t.x / t.y > c.x / c.y) {
        height = std::ceil(c.y);
        width = std::ceil(t.x * (height / t.y));
    } else {
        width = std::ceil(c.x);
        height = std::ceil(t.y * (width / t.x));
    }
    own->SetSizeDelta({width, height});

    const Engine::Vector2 centre{static_cast<float>(Engine::Screen::width()) * 0.5f,
                                 static_cast<float>(Engine::Screen::height()) * 0.5f};
    Engine::Vector2 local;
    // When the conversion fails, the new anchors and size stay and the position is not touched.
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, centre,
                                                                          root->worldCamera.Get(), local))
        return;
    float shift = 0;
    // With canvas width 1080 and image width 1920, Left gives (1080 - 1920) * -0.5 = 420, a move
    // to the right that brings the left edges together; Right gives -420.
    if (horizontalAnchor == HorizontalAnchor::Left) shift = (c.x - width) * -0.5f;
    if (horizontalAnchor == HorizontalAnchor::Right) shift = (c.x - width) * 0.5f;
    own->SetAnchoredPosition({local.x + shift, local.y});
}

void UIBGScaler::Register() {
    Engine::ComponentRegistry::RegisterEnum<HorizontalAnchor>({{"Center", HorizontalAnchor::Center},
                                                               {"Left", HorizontalAnchor::Left},
                                                               {"Right", HorizontalAnchor::Right}});
    Engine::ComponentRegistry::RegisterEnum<VerticalAnchor>({{"Middle", VerticalAnchor::Middle},
                                                             {"Top", VerticalAnchor::Top},
                                                             {"Buttom", VerticalAnchor::Buttom}});
    for (const char* name : {kFullTypeName, kLauncherTypeName})
        Engine::ComponentRegistry::Register<UIBGScaler>(name)
            .Field("textureOriginSize", &UIBGScaler::textureOriginSize)
            .Field("horizontalAnchor", &UIBGScaler::horizontalAnchor)
            .Field("verticalAnchor", &UIBGScaler::verticalAnchor);
}

}  // namespace UIComponment
