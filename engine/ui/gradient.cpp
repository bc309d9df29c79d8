// Gradient evaluation.
#include "engine/ui/gradient.h"

#include <algorithm>

#include "engine/ui/ui_math.h"

namespace Engine {
namespace {
// Evaluates a gradient by sampling its colour keys and its alpha keys separately at the same
// clamped time and joining the two results. Sample serves both lists through a getter and relies
// on ascending times, which the setters ensure by sorting before they store.
template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        if (t > b.time) continue;
        if (mode == GradientMode::Fixed) return get(b);
        const float span = b.time - a.time;
        // Here t lies after a and no later than b. With keys at 0.2 and 0.6, t = 0.3 gives 0.1 /
        // 0.4, a quarter of the way from a to b.
        return UIMath::Lerp(get(a), get(b), span > 0 ? (t - a.time) / span : 1.f);
    }
    return get(keys.back());
}
}  // namespace

Gradient::Gradient() : colorKeys_{{Color::white(), 0}, {Color::white(), 1}}, alphaKeys_{{1, 0}, {1, 1}} {}

void Gradient::SetColorKeys(std::vector<GradientColorKey> keys) {
    // Stable, so keys with equal times keep the order given. Two keys at 0.5 make a hard step: 0.5
    // itself reads the first, and times just after it blend from the second.
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    colorKeys_ = std::move(keys);
}

void Gradient::SetAlphaKeys(std::vector<GradientAlphaKey> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    alphaKeys_ = std::move(keys);
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    SetColorKeys(std::move(colorKeys));
    SetAlphaKeys(std::move(alphaKeys));
}

Color Gradient::Evaluate(float time) const {
    const float t = UIMath::Clamp01(time);
    Color c = Sample(colorKeys_, t, mode, Color::white(), [](const GradientColorKey& k) { return k.color; });
    // Overwrites the alpha of the key colours, which therefore has no effect on the result.
    c.a = Sample(alphaKeys_, t, mode, 1.f, [](const GradientAlphaKey& k) { return k.alpha; });
    return c;
}

}  // namespace Engine
