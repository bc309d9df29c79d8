// A UI image: a sprite drawn simple (optionally keeping its aspect), nine-sliced or partly filled.
#pragma once
#include <memory>

#include "engine/ui/content_size_fitter.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace Engine {

class Image : public Graphic, public ICanvasRaycastFilter, public ILayoutElement {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    // fillOrigin values for horizontal and vertical fills.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    // source: what the sprite's owner needs held while the image shows it (a hold on the package it came
    // from); it goes when another sprite is set or with the image, and at once when sprite is null.
    void SetSprite(std::shared_ptr<Sprite> sprite, std::shared_ptr<const void> source);
    Type type() const { return type_; }
    void SetType(Type type);
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on);
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool on);
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method);
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);  // clamped to 0..1
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);

    // Sprite pixels per canvas unit (the sprite's density over the canvas's reference density).
    float pixelsPerUnit() const;
    // Sizes the rect to the sprite's pixel size (point anchors at anchorMin); nothing without a sprite.
    void SetNativeSize() override;

    // The sprite's size in canvas units; 0 without a sprite.
    float preferredWidth() const override;
    float preferredHeight() const override;

    // Every point of the rect counts; hit-area images override this.
    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    void AddQuad(VertexHelper& vh, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax) const;
    void PopulateSimple(VertexHelper& vh) const;
    void PopulateSliced(VertexHelper& vh) const;
    void PopulateFilled(VertexHelper& vh) const;

    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<const void> spriteSource_;
    Type type_ = Type::Simple;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
    FillMethod fillMethod_ = FillMethod::Radial360;
    float fillAmount_ = 1;
    int fillOrigin_ = 0;
};

}  // namespace Engine
