// The outline effect's setup, shader parameters and mesh passes.
#include "text_effects/font_outline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace GameFramework {

using Engine::Color32;
using Engine::UIVertex;
using Engine::Vector2;

namespace {
// Sets up the material and canvas for the outline shader and rewrites the text's triangles on each
// mesh build. Start puts a copy of the template material on the graphic, SetShaderParams writes
// the fields into it, and Update looks for the canvas until there is one. ModifyMesh then runs
// outline and spacing, curve, shadow and gradients in that order, each on the positions the last
// one left. The passes count on three vertices per triangle and six per letter.
float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// v / length, or zero for an edge without length (a collapsed quad, a degenerate triangle).
Vector2 PerUnit(Vector2 v, float length) {
    return length > 0 ? Vector2{v.x / length, v.y / length} : Vector2{};
}

Vector2 XY(const Engine::Vector3& v) { return {v.x, v.y}; }
Vector2 XY(const Engine::Vector4& v) { return {v.x, v.y}; }

// An outline width that is no number draws no outline, and an infinite one the editor's widest, so the grown
// vertices stay finite; every finite width is used as it is.
float FiniteWidth(float width, float widest) {
    if (std::isnan(width)) return 0;
    // The sign survives: minus infinity with a widest value of 8 becomes -8.
    return std::isinf(width) ? std::copysign(widest, width) : width;
}
constexpr float kWidestOutline = 10, kWidestShadowOutline = 8;
}  // namespace

float FontOutline::_Min(float a, float b, float c) {
    const float ab = a < b ? a : b;
    return ab < c ? ab : c;
}
float FontOutline::_Max(float a, float b, float c) {
    const float ab = a > b ? a : b;
    return ab > c ? ab : c;
}
Vector2 FontOutline::_Min(Vector2 a, Vector2 b, Vector2 c) {
    return {_Min(a.x, b.x, c.x), _Min(a.y, b.y, c.y)};
}
Vector2 FontOutline::_Max(Vector2 a, Vector2 b, Vector2 c) {
    return {_Max(a.x, b.x, c.x), _Max(a.y, b.y, c.y)};
}

void FontOutline::Awake() {
    // The effect needs a text: one comes with it on an object that has no graphic yet.
    if (!GetComponent<Engine::Graphic>()) gameObject()->AddComponent<Engine::Text>();
    // Stays null when the object's graphic is not a Text; ApplySpacing then looks again and falls
    // back to left alignment.
    text = GetComponent<Engine::Text>();
}

void FontOutline::OnEnable() {
    BaseMeshEffect::OnEnable();
    // Null for a transform that is no RectTransform, so AdaptCurve and ModifyMesh both test it
    // before use.
    rectTransform_ = dynamic_cast<Engine::RectTransform*>(transform());
    AdaptCurve();
}

void FontOutline::OnRectTransformDimensionsChange() { AdaptCurve(); }

// Stretches the curve over the rect by moving its last key to the rect's width, because ModifyMesh
// evaluates it at the distance from the left edge: a rect 300 wide puts that key at time 300. Only
// OnEnable and a size change call this, so a curve switched on later keeps its key until one of
// them runs.
void FontOutline::AdaptCurve() {
    if (!UseCurve || curve.length() == 0) return;
    const int last = curve.length() - 1;
    Engine::Keyframe key = curve[last];
    if (rectTransform_) key.time = rectTransform_->rect().width;
    curve.MoveKey(last, key);
}

void FontOutline::Start() {
    // The smaller ratio wins: a 540 x 1920 screen gives min(0.5, 1) = 0.5, which turns an outline
    // width of 3 into 1.5. It is worked out once, here.
    Ratio = std::min(static_cast<float>(Engine::Screen::width()) / 1080.f,
                     static_cast<float>(Engine::Screen::height()) / 1920.f);
    if (template_material && template_material->shader() &&
        template_material->shader()->name() == OutlineShaderName) {
        // The graphic needs a copy of its own, since SetShaderParams writes this component's
        // values into it and texts sharing one template would overwrite each other. It must be in
        // place before SetShaderParams, which leaves the default material alone.
        if (auto* g = graphic()) g->SetMaterial(std::make_shared<Engine::Material>(*template_material));
        SetShaderChannels();
        SetShaderParams();
        Refresh();
    } else {
        Engine::Debug::LogError(kTemplateMaterialError);
    }
}

void FontOutline::Update() {
    // A text may come under a canvas only after Start, so the search repeats each frame until it
    // succeeds.
    if (!mFindRenderCanvas) SetShaderChannels();
}

void FontOutline::OnDestroy() {
    if (auto* g = graphic()) g->SetMaterial(nullptr);
}

// Call this after changing a field from code: the fields are plain members, so an assignment alone
// reaches neither the material nor the mesh.
void FontOutline::Refresh() {
    SetShaderParams();
    if (auto* g = graphic()) g->SetAllDirty();
}

// Only into a material of the graphic's own: the default material is shared by every graphic.
void FontOutline::SetShaderParams() {
    auto* g = graphic();
    if (!g) return;
    const auto material = g->material();
    if (!material || material == g->defaultMaterial()) return;
    material->SetColor("_OutlineColor", OutlineColor);
    // TextOutlineWidth has already turned NaN into 0, and max cuts a negative width, so the shader
    // gets 0 or more.
    material->SetFloat("_OutlineWidth", std::max(TextOutlineWidth(), 0.f));
    material->SetVector("_OutlineOffset", {ShadowOutlineOffset.x, ShadowOutlineOffset.y, 0, 0});
    material->SetColor("_ShadowOutlineColor", ShadowOutlineColor);
    material->SetFloat("_ShadowOutlineWidth", FiniteWidth(ShadowOutlineWidth, kWidestShadowOutline));
}

// Adds texture coordinates 1 to 3 to the canvas's channels; the channels it already passes stay.
void FontOutline::SetShaderChannels() {
    auto* g = graphic();
    Engine::Canvas* canvas = g ? g->canvas() : nullptr;
    if (!canvas) return;
    // Set only once a canvas is there, because this flag ends the retries in Update.
    mFindRenderCanvas = true;
    using Channels = Engine::AdditionalCanvasShaderChannels;
    canvas->additionalShaderChannels |= Channels::TexCoord1 | Channels::TexCoord2 | Channels::TexCoord3;
}

namespace {
// One vertex of the outline pass, with the texture-coordinate change per unit of triangle X and Y already
// divided out (ux, uy) and their signs applied (sx, sy).
inline void Grow(UIVertex& v, float w, Vector2 center, Vector2 ux, Vector2 uy, float sx, float sy,
                 Vector2 uvMin, Vector2 uvMax) {
    // Moves the vertex away from the centre on both axes: with w = 3 and centre (5, 5), the corner
    // (10, 0) goes to (13, -3).
    const float dx = v.position.x > center.x ? w : -w;
    const float dy = v.position.y > center.y ? w : -w;
    v.position.x += dx;
    v.position.y += dy;
    // The texture coordinates move in proportion, so the glyph keeps its size and only gains a
    // margin. If u changes by 0.1 over an edge of 10, ux.x is 0.01 and a dx of 3 adds 0.03. For an
    // edge running right to left the change is -0.1, and sx = -1 turns the sum back to +0.03.
    v.uv0.x += ux.x * dx * sx + uy.x * dy * sy;
    v.uv0.y += ux.y * dx * sx + uy.y * dy * sy;
    // These bounds date from before the growth, so uv0 may now lie outside them.
    v.uv1 = {uvMin.x, uvMin.y, 0, 0};
    v.uv2 = {uvMax.x, uvMax.y, 0, 0};
}
}  // namespace

// Grows one vertex by the same rule ProcessVertices uses. pUVX and pUVY are the texture-coordinate
// changes along pTriangleX and pTriangleY, undivided; the vertex is taken by value, so the
// caller's stays as it was.
UIVertex FontOutline::_SetNewPosAndUV(UIVertex pVertex, float pOutLineWidth, Vector2 pPosCenter,
                                      Vector2 pTriangleX, Vector2 pTriangleY, Vector2 pUVX, Vector2 pUVY,
                                      Vector2 pUVOriginMin, Vector2 pUVOriginMax) {
    Grow(pVertex, pOutLineWidth, pPosCenter, PerUnit(pUVX, Length(pTriangleX)),
         PerUnit(pUVY, Length(pTriangleY)), pTriangleX.x > 0 ? 1.f : -1.f, pTriangleY.y > 0 ? 1.f : -1.f,
         pUVOriginMin, pUVOriginMax);
    return pVertex;
}

float FontOutline::TextOutlineWidth() const {
    return FiniteWidth(OutlineWidth * Ratio, kWidestOutline * Ratio);
}

void FontOutline::_ProcessVertices(std::vector<UIVertex>& lVerts, float outlineWidth) {
    ProcessVertices(lVerts.data(), lVerts.size(), outlineWidth);
}

void FontOutline::ProcessVertices(UIVertex* verts, std::size_t count, float outlineWidth) {
    // The bound leaves an incomplete last triangle untouched and makes an empty list a no-op.
    for (std::size_t i = 0; i + 3 <= count; i += 3) {
        UIVertex& v0 = verts[i];
        UIVertex& v1 = verts[i + 1];
        UIVertex& v2 = verts[i + 2];
        // Copied out first, because Grow changes the vertices in place while centre, edges and
        // bounds must all come from the untouched triangle.
        const Vector2 p0 = XY(v0.position), p1 = XY(v1.position), p2 = XY(v2.position);
        const Vector2 t0 = XY(v0.uv0), t1 = XY(v1.uv0), t2 = XY(v2.uv0);
        const Vector2 minP = _Min(p0, p1, p2), maxP = _Max(p0, p1, p2);
        // The centre of the bounding box, not the centroid: both triangles of an upright quad have
        // the same box, so their shared corners move alike and the quad does not tear.
        const Vector2 center{(minP.x + maxP.x) / 2, (minP.y + maxP.y) / 2};
        const Vector2 e1 = p1 - p0, e2 = p2 - p1;
        const float l1 = Length(e1), l2 = Length(e2);
        // |x| of the edges normalized; an edge of length 0.00001 or less normalizes to zero.
        const float h1 = l1 > 0.00001f ? std::abs(e1.x / l1) : 0.f;
        const float h2 = l2 > 0.00001f ? std::abs(e2.x / l2) : 0.f;
        // Picks which edge stands for X. With e1 = (10, 0) and e2 = (0, -10), h1 is 1 and h2 is 0,
        // so e1 gives X and e2 gives Y, with sx = 1 and sy = -1. The mapping is exact when these
        // edges are the sides of an upright quad and the unused third edge is its diagonal.
        const bool firstIsHorizontal = h1 > h2;
        const Vector2 triX = firstIsHorizontal ? e1 : e2;
        const Vector2 triY = firstIsHorizontal ? e2 : e1;
        const float lengthX = firstIsHorizontal ? l1 : l2, lengthY = firstIsHorizontal ? l2 : l1;
        // Both u and v of the change are kept, so a glyph lying turned by 90 degrees in the
        // texture is shifted correctly too.
        const Vector2 ux = PerUnit(firstIsHorizontal ? t1 - t0 : t2 - t1, lengthX);
        const Vector2 uy = PerUnit(firstIsHorizontal ? t2 - t1 : t1 - t0, lengthY);
        const float sx = triX.x > 0 ? 1.f : -1.f, sy = triY.y > 0 ? 1.f : -1.f;
        const Vector2 uvMin = _Min(t0, t1, t2), uvMax = _Max(t0, t1, t2);
        Grow(v0, outlineWidth, center, ux, uy, sx, sy, uvMin, uvMax);
        Grow(v1, outlineWidth, center, ux, uy, sx, sy, uvMin, uvMax);
        Grow(v2, outlineWidth, center, ux, uy, sx, sy, uvMin, uvMax);
    }
    // The shadow copy passes through here as well, so its letters move in step with the text's. A
    // negative spacing has no effect.
    if (UseSpacing && TextSpacing > 0) ApplySpacing(verts, count);
}

void FontOutline::ApplySpacing(UIVertex* verts, std::size_t count) {
    if (!text) text = GetComponent<Engine::Text>();
    Align mode = Align::Left;
    if (text) {
        switch (text->alignment()) {
            case Engine::TextAnchor::UpperLeft:
            case Engine::TextAnchor::MiddleLeft:
            case Engine::TextAnchor::LowerLeft: mode = Align::Left; break;
            case Engine::TextAnchor::UpperCenter:
            case Engine::TextAnchor::MiddleCenter:
            case Engine::TextAnchor::LowerCenter: mode = Align::Center; break;
            default: mode = Align::Right; break;
        }
    }
    const int n = static_cast<int>(count / 6);
    // Centring keeps the middle in place. With a spacing of 10, three letters move by -10, 0 and
    // 10; four have middle = 2 and h = 0.5 and move by -15, -5, 5 and 15.
    const float h = n % 2 == 0 ? 0.5f : 0.f;
    const int middle = n / 2;  // the middle letter; of an even count, the first right of the middle
    for (std::size_t i = 0; i < count; ++i) {
        const int k = static_cast<int>(i / 6);
        float shift = 0;
        switch (mode) {
            case Align::Left: shift = TextSpacing * static_cast<float>(k); break;
            case Align::Center: shift = TextSpacing * (static_cast<float>(k - middle) + h); break;
            // The last letter stays put and the others move left: -20, -10 and 0 for three letters
            // at a spacing of 10.
            case Align::Right: shift = -TextSpacing * static_cast<float>(n - 1 - k); break;
        }
        verts[i].position.x += shift;
    }
}

void FontOutline::ApplayShadow(std::vector<UIVertex>& verts, Color32 color) const {
    ApplyShadow(verts.data(), verts.size(), color);
}

void FontOutline::ApplyShadow(UIVertex* verts, std::size_t count, Color32 color) const {
    for (std::size_t i = 0; i < count; ++i) {
        UIVertex& v = verts[i];
        v.position.x += ShadowOutlineOffset.x;
        v.position.y += ShadowOutlineOffset.y;
        // Either the shadow colour's alpha alone or its product with the vertex's: 128 and 128
        // give 16384 / 255 = 64. The product is computed as int, so it cannot overflow before the
        // cast.
        const std::uint8_t alpha =
            ShadowAlphaStand ? color.a : static_cast<std::uint8_t>(v.color.a * color.a / 255);
        v.color = {color.r, color.g, color.b, alpha};
        v.uv3.x = -1;
    }
}

void FontOutline::ApplyGradient(std::vector<UIVertex>& verts, const Engine::Gradient& gradient) {
    ApplyGradient(verts.data(), verts.size(), gradient);
}

void FontOutline::ApplyGradient(UIVertex* verts, std::size_t count, const Engine::Gradient& gradient) {
    if (count == 0) return;
    // Top and bottom span all the vertices given, so one gradient covers the whole text, not each
    // line.
    float top = verts[0].position.y, bottom = top;
    for (std::size_t i = 0; i < count; ++i) {
        top = std::max(top, verts[i].position.y);
        bottom = std::min(bottom, verts[i].position.y);
    }
    const float span = top - bottom;
    // The glyphs of a line share their top and bottom: the colours of the last two heights are kept.
    struct Seen {
        float y;
        Color32 color;
    };
    // NAN equals nothing, not even itself, so an unfilled slot can never match a height.
    Seen seen[2] = {{NAN, {}}, {NAN, {}}};
    int next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        UIVertex& v = verts[i];
        const float y = v.position.y;
        Color32 g;
        if (y == seen[0].y) {
            g = seen[0].color;
        } else if (y == seen[1].y) {
            g = seen[1].color;
        } else {
            // 0 at the top and 1 at the bottom: with top 20 and bottom -20, a vertex at y = 10
            // gets 10 / 40 = 0.25.
            const float t = span > 0 ? (top - y) / span : 0.f;
            g = Color32::From(gradient.Evaluate(t));
            seen[next] = {y, g};
            next ^= 1;
        }
        // The gradient replaces the colour but only scales the alpha, so a fade already in the
        // vertex survives.
        v.color = {g.r, g.g, g.b, static_cast<std::uint8_t>(v.color.a * g.a / 255)};
    }
}

// One buffer holds the shadow (first) and the text, so the result goes back to the helper in one piece.
void FontOutline::ModifyMesh(Engine::VertexHelper& vh) {
    if (!IsActive()) return;
    vh.GetUIVertexStream(textVerts_);
    const std::size_t n = textVerts_.size();
    std::size_t textStart = 0;
    if (UseShadow) {
        // Resizing may move the buffer, so the pointers into it are taken only afterwards. The
        // copy is made before any pass runs, which lets the shadow grow from the original glyphs
        // by its own width.
        textVerts_.resize(2 * n);
        std::copy(textVerts_.begin(), textVerts_.begin() + static_cast<std::ptrdiff_t>(n),
                  textVerts_.begin() + static_cast<std::ptrdiff_t>(n));
        textStart = n;
    }
    UIVertex* glyphs = textVerts_.data() + textStart;
    UIVertex* shadow = textVerts_.data();
    ProcessVertices(glyphs, n, TextOutlineWidth());
    // Left empty without a curve, which makes the shadow's bend loop below do nothing.
    bend_.clear();
    if (UseCurve) {
        const Engine::Rect r = rectTransform_ ? rectTransform_->rect() : Engine::Rect{};
        // Positions count from the pivot, the curve from the left edge: at width 300 and pivot
        // 0.5, x = -150 reads the curve at 0 and x = 150 at 300.
        const float left = rectTransform_ ? r.width * rectTransform_->pivot().x : 0.f;
        bend_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            bend_[i] = curve.Evaluate(glyphs[i].position.x + left) * curveMultiplier;
            glyphs[i].position.y += bend_[i];
        }
    }
    if (UseShadow) {
        ProcessVertices(shadow, n, FiniteWidth(ShadowOutlineWidth, kWidestShadowOutline));
        // The shadow follows the bent text, vertex by vertex, so it stays an offset copy of it.
        for (std::size_t i = 0; i < bend_.size(); ++i) shadow[i].position.y += bend_[i];
        const auto& keys = ShadowGradient.colorKeys();
        // The first colour key, or white without keys. If the shadow gradient is on, it then
        // replaces this colour, and only the alpha carries over.
        ApplyShadow(shadow, n, Color32::From(keys.empty() ? Engine::Color::white() : keys.front().color));
        if (UseShadowGradient) ApplyGradient(shadow, n, ShadowGradient);
    }
    if (UseTextGradient) ApplyGradient(glyphs, n, TextGradient);
    vh.AddUIVertexTriangleStream(textVerts_);
}

void FontOutline::Register() {
    // Register is a member, so it may name the private curve, curveMultiplier and
    // template_material here.
    Engine::ComponentRegistry::Register<FontOutline>(kFullTypeName)
        .Field("OutlineColor", &FontOutline::OutlineColor)
        .Field("OutlineWidth", &FontOutline::OutlineWidth)
        .Field("UseSpacing", &FontOutline::UseSpacing)
        .Field("TextSpacing", &FontOutline::TextSpacing)
        .Field("UseTextGradient", &FontOutline::UseTextGradient)
        .Field("TextGradient", &FontOutline::TextGradient)
        .Field("UseShadow", &FontOutline::UseShadow)
        .Field("ShadowAlphaStand", &FontOutline::ShadowAlphaStand)
        .Field("UseShadowGradient", &FontOutline::UseShadowGradient)
        .Field("ShadowGradient", &FontOutline::ShadowGradient)
        .Field("ShadowOutlineColor", &FontOutline::ShadowOutlineColor)
        .Field("ShadowOutlineOffset", &FontOutline::ShadowOutlineOffset)
        .Field("ShadowOutlineWidth", &FontOutline::ShadowOutlineWidth)
        .Field("UseCurve", &FontOutline::UseCurve)
        .Field("curve", &FontOutline::curve)
        .Field("curveMultiplier", &FontOutline::curveMultiplier)
        .Field("template_material", &FontOutline::template_material);
}

}  // namespace GameFramework
