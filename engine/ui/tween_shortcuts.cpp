// Property tweens.
#include "engine/ui/tween_shortcuts.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace Engine::Tweens {
namespace {
// A tween of target; null for a null target (nothing to animate).
template <class T, class Target, class Get, class Set>
std::shared_ptr<Tweener<T>> On(Target* target, T end, float duration, Get get, Set set) {
    // The null reaches the callers of the functions below, so check the result before chaining
    // calls on it when the component may be absent.
    if (!target) return nullptr;
    auto t =
        To<T>([target, get] { return get(target); }, [target, set](T v) { set(target, v); }, end, duration);
    // The getter and setter hold the raw pointer, so the tween must be tied to its target in order
    // to end with it.
    t->SetTarget(target);
    return t;
}
}  // namespace

std::shared_ptr<Tweener<float>> Fade(Graphic* graphic, float endAlpha, float duration) {
    return On<float>(
        graphic, endAlpha, duration, [](Graphic* g) { return g->color().a; },
        [](Graphic* g, float a) {
            // Reads the colour afresh on every step and replaces only the alpha, so changes made
            // to red, green or blue during the fade survive.
            Engine::Color c = g->color();
            c.a = a;
            g->SetColor(c);
        });
}

// Writes the group's alpha field directly, where the graphic version goes through SetColor.
std::shared_ptr<Tweener<float>> Fade(CanvasGroup* group, float endAlpha, float duration) {
    return On<float>(
        group, endAlpha, duration, [](CanvasGroup* g) { return g->alpha; },
        [](CanvasGroup* g, float a) { g->alpha = a; });
}

// Writes all four channels, so beside a Fade on the same graphic both set the alpha and the later
// write of a step wins.
std::shared_ptr<Tweener<Engine::Color>> Recolor(Graphic* graphic, Engine::Color end, float duration) {
    return On<Engine::Color>(
        graphic, end, duration, [](Graphic* g) { return g->color(); },
        [](Graphic* g, Engine::Color c) { g->SetColor(c); });
}

std::shared_ptr<Tweener<Vector2>> AnchorPos(RectTransform* rect, Vector2 end, float duration) {
    return On<Vector2>(
        rect, end, duration, [](RectTransform* r) { return r->anchoredPosition(); },
        [](RectTransform* r, Vector2 p) { r->SetAnchoredPosition(p); });
}

std::shared_ptr<Tweener<float>> Value(Slider* slider, float end, float duration) {
    return On<float>(
        slider, end, duration, [](Slider* s) { return s->value(); },
        [](Slider* s, float v) { s->SetValue(v); });
}

// Positions are relative to the parent, so the end point moves along with a moving parent.
std::shared_ptr<Tweener<Vector3>> LocalMove(Transform* transform, Vector3 end, float duration) {
    return On<Vector3>(
        transform, end, duration, [](Transform* t) { return t->localPosition; },
        [](Transform* t, Vector3 p) { t->localPosition = p; });
}

// The end is a scale to reach, not a factor: an end of 2 doubles a transform at scale 1 but
// shrinks one at scale 3.
std::shared_ptr<Tweener<Vector3>> Scale(Transform* transform, Vector3 end, float duration) {
    return On<Vector3>(
        transform, end, duration, [](Transform* t) { return t->localScale; },
        [](Transform* t, Vector3 s) { t->localScale = s; });
}

}  // namespace Engine::Tweens
