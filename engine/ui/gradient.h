// A colour gradient: colour keys and alpha keys over 0..1, blended or stepped.
#pragma once
#include <vector>

#include "engine/core/math.h"

namespace Engine {

struct GradientColorKey {
    Color color;
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};
enum class GradientMode { Blend = 0, Fixed = 1 };

class Gradient {
public:
    // White and opaque from 0 to 1.
    Gradient();

    GradientMode mode = GradientMode::Blend;

    // Keys are kept sorted by time.
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
    void SetColorKeys(std::vector<GradientColorKey> keys);
    void SetAlphaKeys(std::vector<GradientAlphaKey> keys);
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

    // The colour at time (clamped to 0..1): the nearest key outside the keys' range; between two keys a
    // linear blend, or in Fixed mode the later key. No colour keys read as white, no alpha keys as opaque.
    Color Evaluate(float time) const;

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace Engine

#include "engine/ui/ui_field_parsers.h"  // IWYU pragma: export
