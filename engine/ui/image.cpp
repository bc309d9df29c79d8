// Image meshes.
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_math.h"

namespace Engine {

// Turns the sprite, colour and rect into textured quads each time the mesh is populated.
// OnPopulateMesh picks a builder by type_, and each builder works out corners and UVs and hands
// them to AddQuad, the one place here that writes vertices. Without a sprite the builders use the
// full 0..1 UV range, so a plain rect can still be drawn. Native size, preferred size and slice
// borders all pass through pixelsPerUnit(), which keeps sprite pixels and canvas units consistent
// with each other.
void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    if (sprite == sprite_) return;
    spriteSource_.reset();
    sprite_ = std::move(sprite);
    SetAllDirty();
}

// When the sprite is the one already shown, the other overload returns early and only the hold is
// replaced; the old hold is released by the assignment.
void Image::SetSprite(std::shared_ptr<Sprite> sprite, std::shared_ptr<const void> source) {
    SetSprite(std::move(sprite));
    // Nothing shown holds nothing.
    if (sprite_) spriteSource_ = std::move(source);
}

void Image::SetType(Type type) { SetVertexProperty(type_, type); }
void Image::SetPreserveAspect(bool on) { SetVertexProperty(preserveAspect_, on); }
void Image::SetFillCenter(bool on) { SetVertexProperty(fillCenter_, on); }
void Image::SetFillMethod(FillMethod method) { SetVertexProperty(fillMethod_, method); }
// PopulateFilled multiplies by this value without checking its upper end, so the clamp here is
// what keeps a fill inside the rect.
void Image::SetFillAmount(float amount) { SetVertexProperty(fillAmount_, UIMath::Clamp01(amount)); }
void Image::SetFillOrigin(int origin) { SetVertexProperty(fillOrigin_, origin); }

// A sprite of 200 pixels per unit on a canvas with reference 100 gives 2, so a sprite 64 pixels
// wide prefers 32 canvas units. A missing canvas or sprite counts as 100.
float Image::pixelsPerUnit() const {
    const float reference = canvas() ? canvas()->referencePixelsPerUnit : 100.f;
    const float density = sprite_ ? sprite_->pixelsPerUnit() : 100.f;
    return UIMath::SafeDiv(density, reference, 1.f);
}

void Image::SetNativeSize() {
    auto* rt = rectTransform();
    if (!sprite_ || !rt) return;
    const float ppu = pixelsPerUnit();
    // With both anchors at one point the parent's size drops out of rect(), so the size delta set
    // next is the whole size.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(
        {UIMath::SafeDiv(sprite_->rect().width, ppu), UIMath::SafeDiv(sprite_->rect().height, ppu)});
    SetAllDirty();
}

float Image::preferredWidth() const {
    return sprite_ ? UIMath::SafeDiv(sprite_->rect().width, pixelsPerUnit()) : 0.f;
}
float Image::preferredHeight() const {
    return sprite_ ? UIMath::SafeDiv(sprite_->rect().height, pixelsPerUnit()) : 0.f;
}

bool Image::IsRaycastLocationValid(Vector2, Camera*) { return true; }

// Corners may come in flipped, since only an exactly zero width or height is skipped.
void Image::AddQuad(VertexHelper& vh, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax) const {
    if (min.x == max.x || min.y == max.y) return;
    // Taken before the vertices go in: the indices below are relative to whatever earlier quads,
    // such as other slices, left in vh.
    const int start = vh.currentVertCount();
    const Color32 c = Color32::From(color());
    vh.AddVert({min.x, min.y, 0}, c, {uvMin.x, uvMin.y, 0, 0});
    vh.AddVert({min.x, max.y, 0}, c, {uvMin.x, uvMax.y, 0, 0});
    vh.AddVert({max.x, max.y, 0}, c, {uvMax.x, uvMax.y, 0, 0});
    vh.AddVert({max.x, min.y, 0}, c, {uvMax.x, uvMin.y, 0, 0});
    // The two triangles share the diagonal from the first corner to the third and wind the same
    // way.
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

void Image::OnPopulateMesh(VertexHelper& vh) {
    switch (type_) {
        case Type::Simple: PopulateSimple(vh); break;
        case Type::Sliced:
        case Type::Tiled: PopulateSliced(vh); break;
        case Type::Filled: PopulateFilled(vh); break;
    }
}

void Image::PopulateSimple(VertexHelper& vh) const {
    Rect r = rectTransform()->rect();
    // The checks keep both ratios below from dividing by zero; a sprite or rect without area is
    // simply stretched.
    if (preserveAspect_ && sprite_ && sprite_->rect().width > 0 && sprite_->rect().height > 0 &&
        r.height != 0) {
        const float spriteRatio = sprite_->rect().width / sprite_->rect().height;
        const Vector2 pivot = rectTransform()->pivot();
        // A 200x100 sprite in a 100x100 rect has ratio 2 against 1, so the width stays and the
        // height becomes 50. With pivot.y 0.5 the bottom edge moves up by 25, which keeps the
        // pivot at the same local point.
        if (spriteRatio > r.width / r.height) {
            const float h = r.width / spriteRatio;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        } else {
            const float w = r.height * spriteRatio;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        }
    }
    const Vector4 uv = sprite_ ? sprite_->outerUV() : Vector4{0, 0, 1, 1};
    AddQuad(vh, {r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, {uv.x, uv.y}, {uv.z, uv.w});
}

void Image::PopulateSliced(VertexHelper& vh) const {
    const Vector4 b = sprite_ ? sprite_->border() : Vector4{};
    // Without borders there is nothing to slice, and one stretched quad replaces the grid.
    if (!sprite_ || (b.x == 0 && b.y == 0 && b.z == 0 && b.w == 0)) {
        const Rect r = rectTransform()->rect();
        const Vector4 uv = sprite_ ? sprite_->outerUV() : Vector4{0, 0, 1, 1};
        AddQuad(vh, {r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, {uv.x, uv.y}, {uv.z, uv.w});
        return;
    }
    const Rect r = rectTransform()->rect();
    const float ppu = pixelsPerUnit();
    // The border's x, y, z and w are left, bottom, right and top in sprite pixels.
    float left = UIMath::SafeDiv(b.x, ppu), bottom = UIMath::SafeDiv(b.y, ppu);
    float right = UIMath::SafeDiv(b.z, ppu), top = UIMath::SafeDiv(b.w, ppu);
    // Borders wider than the rect shrink together.
    if (left + right > r.width && left + right > 0) {
        // Borders of 30 and 30 in a width of 40 scale by 2/3 to 20 each, leaving the middle column
        // no width. A negative width counts as 0. The axes shrink independently, so corners may
        // change their proportions.
        const float k = std::max(r.width, 0.f) / (left + right);
        left *= k, right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0) {
        const float k = std::max(r.height, 0.f) / (bottom + top);
        bottom *= k, top *= k;
    }
    const Vector4 o = sprite_->outerUV(), in = sprite_->innerUV();
    // Four cut lines per axis make the 3x3 grid. Positions use the shrunken borders while the UVs
    // keep the full ones, so a squeezed border shows its whole texture strip.
    const float xs[4] = {r.xMin(), r.xMin() + left, r.xMax() - right, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bottom, r.yMax() - top, r.yMax()};
    const float us[4] = {o.x, in.x, in.z, o.z};
    const float vs[4] = {o.y, in.y, in.w, o.w};
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            if (x == 1 && y == 1 && !fillCenter_) continue;
            AddQuad(vh, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]});
        }
}

void Image::PopulateFilled(VertexHelper& vh) const {
    if (fillAmount_ <= 0) return;
    const Rect r = rectTransform()->rect();
    const Vector4 uv = sprite_ ? sprite_->outerUV() : Vector4{0, 0, 1, 1};
    Vector2 min{r.xMin(), r.yMin()}, max{r.xMax(), r.yMax()}, uvMin{uv.x, uv.y}, uvMax{uv.z, uv.w};
    // Position and UV are cut by the same fraction, so the sprite is cropped, not squashed. A 100
    // wide rect filled 0.25 from the right keeps its last 25 units and the last quarter of its U
    // range.
    const float f = fillAmount_;
    if (fillMethod_ == FillMethod::Horizontal) {
        if (fillOrigin_ == static_cast<int>(OriginHorizontal::Right)) {
            min.x = max.x - r.width * f;
            uvMin.x = uvMax.x - (uvMax.x - uvMin.x) * f;
        } else {
            max.x = min.x + r.width * f;
            uvMax.x = uvMin.x + (uvMax.x - uvMin.x) * f;
        }
    } else if (fillMethod_ == FillMethod::Vertical) {
        if (fillOrigin_ == static_cast<int>(OriginVertical::Top)) {
            min.y = max.y - r.height * f;
            uvMin.y = uvMax.y - (uvMax.y - uvMin.y) * f;
        } else {
            max.y = min.y + r.height * f;
            uvMax.y = uvMin.y + (uvMax.y - uvMin.y) * f;
        }
    }
    // Radial fills draw the whole quad while any amount is left.
    AddQuad(vh, min, max, uvMin, uvMax);
}

}  // namespace Engine
