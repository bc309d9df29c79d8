// Layout elements report the size they want; a content size fitter sizes its rect to it at the canvas update.
#pragma once
#include "engine/core/component.h"

namespace Engine {

// Implemented by components whose content has a natural size (texts, images).
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float preferredWidth() const = 0;
    virtual float preferredHeight() const = 0;
};

// At every canvas update (before graphics rebuild) sets the rect's size along each fitted axis to the largest
// preferred size of the layout elements on its object; nothing without any.
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained = 0, PreferredSize = 2 };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // Applies the fit now.
    void SetLayout();
    // Every enabled fitter, in enable order; the canvas update calls it.
    static void UpdateAll();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
